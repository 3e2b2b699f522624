// A panel: a bevelled area that can show a caption and hold controls.
#pragma once

#include <string>

#include "TControl.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
 public:
  explicit TPanel(TControl* parent);

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  void SetBevelInner(TBevelCut cut);
  void SetBevelOuter(TBevelCut cut);

  TNotifyEvent OnDblClick;
};
