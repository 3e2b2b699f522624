// A one-line edit box.
//
// OnChange runs on every change of the text, typed or set from code; setting
// the text it already holds raises nothing. A handler may set the text again
// (the change it causes runs OnChange once more, nested).
#pragma once

#include <string>

#include "TControl.h"

class TEdit : public TControl {
 public:
  explicit TEdit(TControl* parent);

  const std::string& Text() const;
  void SetText(const std::string& text);

  bool ReadOnly() const;
  void SetReadOnly(bool on);
  int MaxLength() const;  // 0 = no limit; limits typing only
  void SetMaxLength(int length);
  void SetAutoSelect(bool on);  // select all when the box takes the focus
  void SetAutoSize(bool on);

  TNotifyEvent OnChange;
};
