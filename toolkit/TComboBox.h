// An editable drop-down combo box.
//
// OnChange runs after every change of the text by typing and after every pick
// from the list (the pick puts the item's text in first); setting the text
// from code never runs it. MaxLength limits typing.
#pragma once

#include <string>
#include <vector>

#include "TControl.h"

class TComboBox : public TControl {
 public:
  explicit TComboBox(TControl* parent);

  const std::string& Text() const;
  void SetText(const std::string& text);

  const std::vector<std::string>& Items() const;
  void SetItems(const std::vector<std::string>& items);

  int MaxLength() const;  // 0 = no limit
  void SetMaxLength(int length);
  void SetItemHeight(int pixels);

  TNotifyEvent OnChange;
};
