// A text label. Transparent unless a background Color is set.
#pragma once

#include <string>

#include "Colors.h"
#include "TControl.h"

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

class TLabel : public TControl {
 public:
  explicit TLabel(TControl* parent);

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  void SetAutoSize(bool on);  // on: the label sizes itself to its text
  void SetAlignment(TAlignment alignment);
  void SetColor(TColor background);

  TNotifyEvent OnDblClick;
};
