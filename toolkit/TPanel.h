// A panel: a bevelled area that can show a caption and hold controls.
//
// A caption too wide for the panel shows its end, cut at the start (at a
// "/" where one lets the rest fit: "…/folder/name.wav"), and the whole
// caption as the panel's tooltip; one that fits has no tooltip.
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
