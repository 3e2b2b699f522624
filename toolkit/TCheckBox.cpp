#include "TCheckBox.h"

#include <QApplication>
#include <QCheckBox>

#include "QtControlImpl.h"

namespace {
struct CheckBoxImpl : TControlImpl {
  CheckBoxImpl() : TControlImpl(new QCheckBox) {}
  std::string caption;
  TColor color = clBtnFace;
};
CheckBoxImpl* D(const TCheckBox* c) { return static_cast<CheckBoxImpl*>(c->Impl()); }
QCheckBox* W(const TCheckBox* c) { return static_cast<QCheckBox*>(c->Impl()->widget); }
}  // namespace

TCheckBox::TCheckBox(TControl* parent) : TControl(std::make_unique<CheckBoxImpl>(), parent) {
  QCheckBox* w = W(this);
  w->setFocusPolicy(Qt::StrongFocus);
  tk::PaintBackground(w, D(this)->color);
  // A user's toggle (mouse or Space) has already changed the state when
  // clicked() comes.
  QObject::connect(w, &QCheckBox::clicked, w, [this] {
    if (OnClick) OnClick(this);
  });
}

const std::string& TCheckBox::Caption() const { return D(this)->caption; }
void TCheckBox::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  W(this)->setText(QString::fromStdString(caption));
}

bool TCheckBox::Checked() const { return W(this)->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  QCheckBox* w = W(this);
  if (w->isChecked() == checked) return;
  {
    const QSignalBlocker block(w);
    w->setChecked(checked);
  }
  // A change from code is a click as far as the program is concerned.
  if (OnClick) OnClick(this);
}

TColor TCheckBox::Color() const { return D(this)->color; }
void TCheckBox::SetColor(TColor color) {
  D(this)->color = color;
  tk::PaintBackground(W(this), color);
  // The caption stays readable on the dark state colours (green, red). The
  // check mark keeps the text colour: it is drawn inside the indicator's own
  // light box, where a light mark would vanish.
  QWidget* w = W(this);
  const QColor back = tk::ToQColor(color);
  const int luma = (299 * back.red() + 587 * back.green() + 114 * back.blue()) / 1000;
  const QColor caption = luma < 128 ? QColor(Qt::white) : tk::ToQColor(Font().Color);
  tk::SetTextColor(w, caption);
  QPalette pal = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    pal.setColor(group, QPalette::Text, QApplication::palette().color(group, QPalette::Text));
  w->setPalette(pal);
}
