/*
 * Shows plain text in a QLabel and, while auto-size is on, keeps the control as large as that
 * text. The caption is held as the caller's string beside the widget's own copy, and a change of
 * caption or of the auto-size setting ends in Fit, which does the resizing.
 */
#include "TLabel.h"

#include <QLabel>
#include <QMouseEvent>

#include "QtControlImpl.h"

namespace {
class LabelWidget : public QLabel {
 public:
  TLabel* label = nullptr;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QLabel::mouseDoubleClickEvent(event);
    if (label && label->OnDblClick) label->OnDblClick(label);
  }
};

struct LabelImpl : TControlImpl {
  LabelImpl() : TControlImpl(new LabelWidget) {}
  std::string caption;
  bool autoSize = true;
};
LabelImpl* D(const TLabel* l) { return static_cast<LabelImpl*>(l->Impl()); }
LabelWidget* W(const TLabel* l) { return static_cast<LabelWidget*>(l->Impl()->widget); }

void Fit(TLabel* label) {
  LabelImpl* d = D(label);
  if (!d->autoSize) return;
  QWidget* w = d->widget;
  // The widget takes the hint as it is, while the control's stored size goes through tk::Unscale;
  // both must change together.
  const QSize size = w->sizeHint();
  w->resize(size);
  d->width = tk::Unscale(size.width());
  d->height = tk::Unscale(size.height());
}
}  // namespace

TLabel::TLabel(TControl* parent) : TControl(std::make_unique<LabelImpl>(), parent) {
  LabelWidget* w = W(this);
  w->label = this;
  // Left to itself QLabel guesses the format, and a caption such as "<b>x</b>" would lose its
  // tags.
  w->setTextFormat(Qt::PlainText);
  w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w->setFocusPolicy(Qt::NoFocus);
  Impl()->tabOrder = -1;
}

const std::string& TLabel::Caption() const { return D(this)->caption; }
void TLabel::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  W(this)->setText(QString::fromStdString(caption));
  Fit(this);
}

void TLabel::SetAutoSize(bool on) {
  D(this)->autoSize = on;
  Fit(this);
}

void TLabel::SetAlignment(TAlignment alignment) {
  // setAlignment replaces both directions at once, so the top flag has to go in again with each
  // horizontal choice.
  Qt::Alignment a = Qt::AlignTop;
  switch (alignment) {
    case TAlignment::taLeftJustify:
      a |= Qt::AlignLeft;
      break;
    case TAlignment::taCenter:
      a |= Qt::AlignHCenter;
      break;
    case TAlignment::taRightJustify:
      a |= Qt::AlignRight;
      break;
  }
  W(this)->setAlignment(a);
}

void TLabel::SetColor(TColor background) { tk::PaintBackground(W(this), background); }
