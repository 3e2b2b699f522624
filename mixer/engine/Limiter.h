// The master limiter: keeps the mix under a ceiling of -1 dBFS so that
// overlapping cues are turned down instead of clipped.
//
// Design: a peak limiter without look-ahead, so it adds no latency (0
// frames) and a key press is heard as soon as without it. The gain is
// linked over the channels of a frame. Attack is instant: on a frame whose
// peak exceeds the ceiling the gain drops to exactly ceiling / peak, so no
// sample ever passes above it. The gain is then held for 20 ms, longer than
// half a period of any tone above 25 Hz, so a steady loud mix sees a steady
// gain and is scaled rather than reshaped, and afterwards recovers towards
// unity with a time constant of 150 ms. Only the first rise into the
// ceiling is flattened (one half-wave at the most). Samples it turns down
// are truncated towards zero, so rounding cannot cross the ceiling either.
//
// While off and back at unity it is bypassed and the samples pass exactly.
// Switched off while it holds the gain down, it ramps back to unity over
// 10 ms before it lets go.
//
// Threads: renderer only, except where a method says otherwise. Process
// touches only its own members: no allocation, no lock.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mixcore {

class Limiter {
 public:
  static constexpr int32_t kCeiling = 29204;  // -1 dBFS of 16-bit full scale

  Limiter(uint32_t rate, uint16_t channels);

  void SetOn(bool on);
  bool On() const { return on_; }
  // True when Process would change nothing.
  bool Bypassed() const { return !on_ && gain_ == 1.0f; }
  // Limits `frames` frames of `acc` (interleaved) in place and returns the
  // lowest gain applied, 1 when none.
  float Process(int32_t* acc, size_t frames);

 private:
  const uint16_t channels_;
  const uint32_t holdFrames_;
  const uint32_t offFrames_;
  const float release_;  // per frame: what is left of the distance to unity
  bool on_ = false;
  float gain_ = 1.0f;
  float offStep_ = 0.0f;  // per frame, while switching off
  uint32_t hold_ = 0;     // frames left to hold the gain
};

}  // namespace mixcore
