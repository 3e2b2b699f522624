#include "TButton.h"

#include <QPushButton>
#include <algorithm>

#include "QtButtonImpl.h"
#include "TForm.h"

namespace {

ButtonImpl* D(const TButton* b) { return static_cast<ButtonImpl*>(b->Impl()); }
QPushButton* W(const TButton* b) { return static_cast<QPushButton*>(b->Impl()->widget); }

}  // namespace

TButton::TButton(TControl* parent) : TButton(std::make_unique<ButtonImpl>(), parent) {}

TButton::TButton(std::unique_ptr<TControlImpl> impl, TControl* parent) : TControl(std::move(impl), parent) {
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

double TButton::Progress() const { return D(this)->progress; }

void TButton::SetProgress(double fraction) {
  ButtonImpl* d = D(this);
  QPushButton* button = W(this);
  QWidget*& bar = d->progressBar;
  if (fraction < 0) {
    d->progress = -1.0;
    if (bar != nullptr) bar->hide();
    return;
  }
  if (bar == nullptr) {
    // A child of its own, not a repaint of the button: the button's own
    // drawing (style, focus, disabled look) stays exactly as it is.
    bar = new QWidget(button);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setAutoFillBackground(true);
    // Its own role: a child of a button would take the button's face colour.
    bar->setBackgroundRole(QPalette::Highlight);
  }
  d->progress = std::min(fraction, 1.0);
  // Inside the bevel, just above the bottom edge.
  const int inset = tk::Scale(3);
  const int height = tk::Scale(3);
  const int full = std::max(0, button->width() - 2 * inset);
  bar->setGeometry(inset, button->height() - inset - height,
                   static_cast<int>(full * d->progress + 0.5), height);
  bar->show();
}
