// A menu entry: an item of a drop-down menu, a menu of the bar, or a
// separator (caption "-"). Items own the items under them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "TComponent.h"

struct TMenuItemImpl;

class TMenuItem : public TComponent {
 public:
  TMenuItem();
  ~TMenuItem() override;

  const std::string& Caption() const;
  void SetCaption(const std::string& caption);  // "-" makes a separator
  bool Enabled() const;
  void SetEnabled(bool enabled);  // a disabled bar menu cannot be opened
  bool Checked() const;
  void SetChecked(bool checked);
  int HelpContext() const;  // 0: F1 uses the nearest menu above with one
  void SetHelpContext(int context);

  // Adds `item` under this one and takes ownership.
  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const;
  TMenuItem* ParentItem() const;

  // Runs OnClick, as choosing the item does.
  void Click();

  TNotifyEvent OnClick;

  TMenuItemImpl* Impl() const { return impl_.get(); }

 private:
  std::unique_ptr<TMenuItemImpl> impl_;
};
