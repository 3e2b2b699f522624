// A countdown timer.
//
// Interval rules: 0 stops it; a new non-zero value restarts the countdown
// from zero; assigning the value it already holds changes nothing, a
// countdown under way included. At the end of each countdown OnTimer runs,
// and the countdown starts again (until Interval is set to 0). Setting
// Enabled false stops it too; Enabled and a non-zero Interval make it run.
#pragma once

#include <cstdint>
#include <memory>

#include "Events.h"
#include "TComponent.h"

class TControl;
struct TTimerImpl;

class TTimer : public TComponent {
 public:
  explicit TTimer(TControl* owner);
  ~TTimer() override;

  uint32_t Interval() const;
  void SetInterval(uint32_t milliseconds);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Running() const;          // a countdown is under way
  uint32_t RemainingMs() const;  // of the countdown under way; 0 when none

  TNotifyEvent OnTimer;

 private:
  std::unique_ptr<TTimerImpl> impl_;
};
