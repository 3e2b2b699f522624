#include "TTimer.h"

#include <QTimer>

#include "QtControlImpl.h"

struct TTimerImpl {
  QTimer timer;
  TControl* owner = nullptr;
  uint32_t interval = 1000;
  bool enabled = true;
};

namespace {
// Runs exactly when enabled with a non-zero interval; every call restarts
// the countdown from zero, so callers only call it on a real change.
void Update(TTimerImpl* d) {
  if (d->enabled && d->interval != 0) {
    d->timer.start(static_cast<int>(std::min<uint32_t>(d->interval, INT32_MAX)));
  } else {
    d->timer.stop();
  }
}
}  // namespace

TTimer::TTimer(TControl* owner) : impl_(std::make_unique<TTimerImpl>()) {
  impl_->owner = owner;
  tk::OwnComponent(owner, this);
  // One countdown at a time: at its end the next one starts, before the
  // handler runs, so that a handler that stops or re-times the timer has
  // the last word.
  impl_->timer.setSingleShot(true);
  impl_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [this] {
    Update(impl_.get());
    if (OnTimer) OnTimer(this);
  });
  Update(impl_.get());
}

TTimer::~TTimer() {
  impl_->timer.stop();
  tk::DisownComponent(impl_->owner, this);
}

uint32_t TTimer::Interval() const { return impl_->interval; }

void TTimer::SetInterval(uint32_t milliseconds) {
  if (milliseconds == impl_->interval) return;
  impl_->interval = milliseconds;
  Update(impl_.get());
}

bool TTimer::Enabled() const { return impl_->enabled; }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == impl_->enabled) return;
  impl_->enabled = enabled;
  Update(impl_.get());
}

bool TTimer::Running() const { return impl_->timer.isActive(); }

uint32_t TTimer::RemainingMs() const {
  const int left = impl_->timer.remainingTime();
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}
