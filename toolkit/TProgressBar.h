// A bar that shows how far a piece of work has got.
#pragma once

#include "TControl.h"

class TProgressBar : public TControl {
 public:
  explicit TProgressBar(TControl* parent);

  // 0 to 1 (clamped); below 0: the work cannot tell yet, and the bar shows
  // that it is busy without a length.
  double Position() const;
  void SetPosition(double fraction);
};
