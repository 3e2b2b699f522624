// A vertical fader: a knob on a track, its top the maximum. The position is
// a whole number between Min and Max (the caller picks the unit: the Levels
// window counts tenths of a dB).
//
// OnChange runs for every change the operator makes (a drag, a click on the
// track, the arrow keys by LineSize, Page Up and Page Down by PageSize);
// a position set from code raises nothing, nor does one that changes
// nothing. A disabled fader takes neither mouse nor keys.
#pragma once

#include "TControl.h"

class TFader : public TControl {
 public:
  explicit TFader(TControl* parent);

  // Min <= Max; the position is brought into the range.
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  int Position() const;
  // Clamped to the range; runs no handler.
  void SetPosition(int position);
  void SetLineSize(int step);
  void SetPageSize(int step);

  TNotifyEvent OnChange;
};
