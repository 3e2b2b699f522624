/*
 * Steps a deadline by one buffer's duration at a time.
 */
#include "BufferClock.h"

#include <chrono>

namespace mixcore {

BufferClock::BufferClock(uint32_t frames, uint32_t rate)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(frames) / rate))),
      due_(Clock::now()) {}

void BufferClock::Advance() {
  // Counted from the old deadline, not from now, so small delays never add up.
  due_ += period_;
  const auto now = Clock::now();
  if (now - due_ > std::chrono::milliseconds(250)) due_ = now;
}

}  // namespace mixcore
