#include "TButton.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "QtButtonImpl.h"
#include "QtLook.h"
#include "TForm.h"

namespace {

ButtonImpl* D(const TButton* b) { return static_cast<ButtonImpl*>(b->Impl()); }
QPushButton* W(const TButton* b) { return static_cast<QPushButton*>(b->Impl()->widget); }
ProgressButton* Shown(const TButton* b) { return static_cast<ProgressButton*>(b->Impl()->widget); }

}  // namespace

TButton::TButton(TControl* parent) : TButton(std::make_unique<ButtonImpl>(), parent) {}

TButton::TButton(std::unique_ptr<TControlImpl> impl, TControl* parent)
    : TControl(std::move(impl), parent) {
  QPushButton* w = W(this);
  w->setAutoDefault(false);
  w->setFocusPolicy(Qt::StrongFocus);
  // Qt delivers no click to a disabled button, so a user's click reaches
  // OnClick only while the button is enabled.
  QObject::connect(w, &QPushButton::clicked, w, [this] { Click(); });
}

const std::string& TButton::Caption() const { return D(this)->caption; }
void TButton::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  W(this)->setText(QString::fromStdString(caption));
}

bool TButton::Default() const { return D(this)->isDefault; }
void TButton::SetDefault(bool on) {
  D(this)->isDefault = on;
  W(this)->setDefault(on);
}
bool TButton::Cancel() const { return D(this)->isCancel; }
void TButton::SetCancel(bool on) { D(this)->isCancel = on; }
int TButton::ModalResult() const { return D(this)->modalResult; }
void TButton::SetModalResult(int result) { D(this)->modalResult = result; }

void TButton::Click() {
  // The form's result is set before the handler runs, so a handler can
  // still take it back; a modal run ends only once the handler returns.
  if (D(this)->modalResult != mrNone) {
    if (TForm* form = OwnerForm()) form->SetModalResult(D(this)->modalResult);
  }
  if (OnClick) OnClick(this);
}

double TButton::Progress() const { return Shown(this)->progress; }

void TButton::SetProgress(double fraction) {
  ProgressButton* button = Shown(this);
  const double next = fraction < 0 ? -1.0 : std::min(fraction, 1.0);
  if (next == button->progress) return;
  button->progress = next;
  button->update();
}

std::string TButton::ProgressText() const { return Shown(this)->progressText.toStdString(); }

void TButton::SetProgressText(const std::string& text) {
  ProgressButton* button = Shown(this);
  const QString next = QString::fromStdString(text);
  if (next == button->progressText) return;
  button->progressText = next;
  button->update();
}

void ProgressButton::paintEvent(QPaintEvent* event) {
  if (progress < 0) {
    QPushButton::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  option.icon = QIcon();
  // The face, the frame and the focus outline, as the style draws them.
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  const QRect inner = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  QRect fill = inner;
  fill.setWidth(static_cast<int>(inner.width() * progress + 0.5));
  if (!fill.isEmpty()) painter.fillRect(fill, tk::ProgressFill(palette()));

  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  painter.setPen(palette().color(group, QPalette::ButtonText));
  const int pad = tk::Scale(4);
  int textWidth = 0;
  if (!progressText.isEmpty()) {
    QFont small = font();
    // The size as drawn: a font given in points has no pixel size of its own.
    small.setPixelSize(std::max(1, QFontInfo(font()).pixelSize() * 4 / 5));
    painter.setFont(small);
    textWidth = QFontMetrics(small).horizontalAdvance(progressText) + pad;
    painter.drawText(inner.adjusted(0, 0, -pad, 0), Qt::AlignRight | Qt::AlignVCenter,
                     progressText);
    painter.setFont(font());
  }
  const QRect captionArea = inner.adjusted(pad, 0, -pad - textWidth, 0);
  painter.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(caption, Qt::ElideRight, captionArea.width()));
}
