// One gain of the mixing engine (a play's, a channel's, the master's) and
// how it moves: at once, along a short linear ramp, or along a fade that is
// linear in dB.
//
// Threads: renderer only, like the engine state it lives in. No allocation;
// a fade costs one exp() per segment the engine asks for.
#pragma once

#include <cstdint>

namespace mixcore {

class LevelRamp {
 public:
  // The quietest level a fade passes through: a fade to silence runs
  // linearly in dB down to it and then drops to 0, where the engine cuts.
  static constexpr float kFloorDb = -60.0f;

  // Now at `gain` (linear, 1 = unity), not moving.
  void Reset(float gain);
  // Moves from the gain reached to `gain` over `frames` frames, linearly in
  // amplitude; ends a fade. `frames` 0 is Reset.
  void RampTo(float gain, uint32_t frames);
  // Moves from the gain reached to `gain` over `frames` frames, linearly in
  // dB; from or to 0 the fade runs from or to kFloorDb, and a fade to 0
  // reaches 0 on its last frame. `frames` 0 is Reset.
  void FadeTo(float gain, uint32_t frames);

  float Gain() const { return gain_; }
  // The gain a finished move settles at.
  float Target() const { return target_; }
  bool Moving() const { return left_ != 0; }
  bool Fading() const { return fading_ && left_ != 0; }
  // True when the gain is exactly 1 and stays so: the samples pass as they are.
  bool Unity() const { return left_ == 0 && gain_ == 1.0f; }
  // Frames until the move ends; 0 when not moving.
  uint32_t FramesLeft() const { return left_; }
  // Advances by `frames` (at most FramesLeft() while moving) and returns the
  // gain reached. Within a short stretch the engine interpolates linearly
  // between the gains at its ends.
  float Advance(uint32_t frames);

 private:
  float gain_ = 1.0f;
  float target_ = 1.0f;
  float from_ = 1.0f;  // where the move began
  float rate_ = 0.0f;  // ramp: gain per frame; fade: ln(gain) per frame
  uint32_t done_ = 0;  // frames of the move so far
  uint32_t left_ = 0;  // frames of the move still to come
  bool fading_ = false;
};

}  // namespace mixcore
