// A check box.
//
// Setting Checked from code runs OnClick when the state changes, and nothing
// when it does not; a user's toggle runs it too. Color is the box's
// background, state the program sets and reads back exactly; it is painted so
// that clBtnFace, clGreen and clRed are told apart at a glance.
#pragma once

#include <string>

#include "Colors.h"
#include "TControl.h"

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(TControl* parent);

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  bool Checked() const;
  void SetChecked(bool checked);

  TColor Color() const;
  void SetColor(TColor color);

  TNotifyEvent OnClick;
};
