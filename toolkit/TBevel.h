// A lowered frame drawn around other controls; it holds none.
#pragma once

#include "TControl.h"

class TBevel : public TControl {
 public:
  explicit TBevel(TControl* parent);
};
