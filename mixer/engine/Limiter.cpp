/*
 * Scales the summed mix frame by frame with one gain for all channels, which drops at once on a
 * loud frame, is held, then eases back to 1. Gain and hold carry over between Process calls, so
 * buffer size does not matter.
 */
#include "Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mixcore {

Limiter::Limiter(uint32_t rate, uint16_t channels)
    : channels_(channels),
      holdFrames_(rate / 50),
      offFrames_(rate / 100),
      release_(std::exp(-1.0f / (0.150f * static_cast<float>(rate)))) {}

void Limiter::SetOn(bool on) {
  on_ = on;
  // At 48000 Hz a gain of 0.52 rises by 0.001 a frame for 480 frames.
  if (!on) offStep_ = (1.0f - gain_) / static_cast<float>(offFrames_);
}

float Limiter::Process(int32_t* acc, size_t frames) {
  const size_t ch = channels_;
  float lowest = gain_;
  for (size_t f = 0; f < frames; ++f) {
    int32_t* frame = acc + f * ch;
    if (on_) {
      int32_t peak = 0;
      for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::abs(frame[c]));
      const float need = peak > kCeiling ? static_cast<float>(kCeiling) / static_cast<float>(peak)
                                         : 1.0f;
      // A need the present gain already covers does not restart the hold, which goes on running
      // down.
      if (need < gain_) {
        gain_ = need;
        hold_ = holdFrames_;
      } else if (hold_ != 0) {
        --hold_;
      } else if (gain_ != 1.0f) {
        gain_ = 1.0f - (1.0f - gain_) * release_;
        // Close enough that no 16-bit sample could tell: done.
        if (1.0f - gain_ < 1e-6f) gain_ = 1.0f;
      }
    } else if (gain_ != 1.0f) {
      gain_ = std::min(1.0f, gain_ + offStep_);
    }
    // At unity the samples skip the float conversion and stay exact.
    if (gain_ == 1.0f) continue;
    lowest = std::min(lowest, gain_);
    for (size_t c = 0; c < ch; ++c)
      frame[c] = static_cast<int32_t>(static_cast<float>(frame[c]) * gain_);
  }
  return lowest;
}

}  // namespace mixcore
