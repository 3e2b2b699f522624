// A vertical peak meter: a bar from MeterFloorDb at the bottom to
// MeterTopDb at the top, a line at the peak held, a mark across the scale
// at 0 dBFS and a clip lamp above it.
//
// The caller feeds it one peak per frame it shows (SetPeak); the meter
// keeps no timer of its own, so a meter that is not fed costs nothing.
// The held peak stays for HoldFrames frames, then drops to the current
// peak. The clip lamp lights at a peak of full scale or more and stays lit
// until ResetClip or a click on the meter.
#pragma once

#include "TControl.h"

inline constexpr float MeterFloorDb = -60.0f;
inline constexpr float MeterTopDb = 6.0f;

class TPeakMeter : public TControl {
 public:
  explicit TPeakMeter(TControl* parent);

  // HoldFrames at about 30 frames a second: a second and a half.
  static constexpr int HoldFrames = 45;

  // The peak of the latest frame, linear (1 = full scale, 0 dBFS); negative
  // and NaN values are taken as silence.
  void SetPeak(float linear);
  float Peak() const;
  float HeldPeak() const;
  bool Clipped() const;
  void ResetClip();
};
