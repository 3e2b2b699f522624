// An up and a down arrow, stacked, each with its own click event. Holding an
// arrow repeats its click, first after 400 ms, then every 100 ms.
#pragma once

#include "TControl.h"

class TSpinButton : public TControl {
 public:
  explicit TSpinButton(TControl* parent);

  // Programmatic clicks of one arrow (run the event whether enabled or not).
  void ClickUp();
  void ClickDown();

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;
};
