/*
 * Shows a fraction on Qt's progress bar, or a busy display when the fraction is negative. The
 * exact position is kept beside the widget, which holds whole steps only; SetPosition updates both
 * and Position reads the kept one.
 */
#include "TProgressBar.h"

#include <QProgressBar>
#include <algorithm>

#include "QtControlImpl.h"

namespace {
// Steps of the platform's bar: fine enough that no visible step is lost.
constexpr int Steps = 1000;

struct ProgressBarImpl : TControlImpl {
  ProgressBarImpl() : TControlImpl(new QProgressBar) {}
  double position = -1.0;
};
ProgressBarImpl* D(const TProgressBar* b) { return static_cast<ProgressBarImpl*>(b->Impl()); }
QProgressBar* W(const TProgressBar* b) { return static_cast<QProgressBar*>(b->Impl()->widget); }
}  // namespace

TProgressBar::TProgressBar(TControl* parent)
    : TControl(std::make_unique<ProgressBarImpl>(), parent) {
  QProgressBar* w = W(this);
  w->setTextVisible(false);
  w->setFocusPolicy(Qt::NoFocus);
  w->setRange(0, 0);
  Impl()->tabOrder = -1;
}

double TProgressBar::Position() const { return D(this)->position; }

void TProgressBar::SetPosition(double fraction) {
  QProgressBar* w = W(this);
  if (fraction < 0) {
    D(this)->position = -1.0;
    w->setRange(0, 0);
    return;
  }
  D(this)->position = std::min(fraction, 1.0);
  // Restores a length after the busy range of 0 to 0; 0.25 then becomes step 250.
  w->setRange(0, Steps);
  w->setValue(static_cast<int>(D(this)->position * Steps));
}
