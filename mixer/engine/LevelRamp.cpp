/*
 * Moves a gain by formula: a move stores its start, rate and frame counts, Advance works the gain
 * out from those, and the last step lands exactly on the target.
 */
#include "LevelRamp.h"

#include <cmath>

namespace mixcore {
namespace {

const float kFloorGain = std::pow(10.0f, LevelRamp::kFloorDb / 20.0f);

}  // namespace

void LevelRamp::Reset(float gain) {
  gain_ = target_ = from_ = gain;
  rate_ = 0.0f;
  done_ = left_ = 0;
  fading_ = false;
}

void LevelRamp::RampTo(float gain, uint32_t frames) {
  if (frames == 0 || gain == gain_) return Reset(gain);
  from_ = gain_;
  target_ = gain;
  rate_ = (gain - gain_) / static_cast<float>(frames);
  done_ = 0;
  left_ = frames;
  fading_ = false;
}

void LevelRamp::FadeTo(float gain, uint32_t frames) {
  if (frames == 0 || gain == gain_) return Reset(gain);
  // The logarithm below needs both ends above 0, so silence is replaced by the floor, 0.001, while
  // target_ keeps the true 0.
  from_ = gain_ < kFloorGain ? kFloorGain : gain_;
  const float end = gain < kFloorGain ? kFloorGain : gain;
  target_ = gain;
  // From 1 to 0 over 100 frames this is ln(0.001) / 100, about -0.069, so frame 50 stands near
  // 0.032, or -30 dB.
  rate_ = std::log(end / from_) / static_cast<float>(frames);
  done_ = 0;
  left_ = frames;
  fading_ = true;
}

float LevelRamp::Advance(uint32_t frames) {
  if (left_ == 0) return gain_;
  if (frames >= left_) {
    gain_ = target_;
    done_ += left_;
    left_ = 0;
    return gain_;
  }
  done_ += frames;
  left_ -= frames;
  const float t = static_cast<float>(done_);
  // Computed from the start each time, so no error builds up over a long fade.
  gain_ = fading_ ? from_ * std::exp(rate_ * t) : from_ + rate_ * t;
  return gain_;
}

}  // namespace mixcore
