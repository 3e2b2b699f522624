// A captioned group of radio buttons, exactly one selected.
#pragma once

#include <string>
#include <vector>

#include "TControl.h"

class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(TControl* parent);

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);

  const std::vector<std::string>& Items() const;
  void SetItems(const std::vector<std::string>& items);
  void SetColumns(int columns);

  int ItemIndex() const;
  void SetItemIndex(int index);
};
