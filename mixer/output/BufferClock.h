// The pace of an output without a device: one buffer of `frames` frames at
// `rate` is due after another, as a device would ask for them, so plays end
// and their notices come when they would on a device.
//
// Threads: one thread at a time, the renderer that keeps the pace.
#pragma once

#include <cstdint>

#include "WakeSignal.h"

namespace mixcore {

class BufferClock {
 public:
  using Clock = WakeSignal::Clock;

  BufferClock(uint32_t frames, uint32_t rate);

  // The next buffer is due now.
  void Restart() { due_ = Clock::now(); }
  // When the next buffer is due.
  Clock::time_point Due() const { return due_; }
  // One buffer was rendered: the next is due a buffer's time later. After a
  // long stall (a suspended machine, say) it counts afresh from now rather
  // than racing through the backlog.
  void Advance();

 private:
  Clock::duration period_;
  Clock::time_point due_;
};

}  // namespace mixcore
