#include "TMainMenu.h"

#include "MenuBarHost.h"
#include "QtControlImpl.h"
#include "TControl.h"
#include "TMenuItem.h"

namespace {
// The bar that may show the menu: the owner's, when the owner is a form.
MenuBarHost* BarOf(const TControl* owner) {
  return owner ? dynamic_cast<MenuBarHost*>(owner->Impl()) : nullptr;
}
}  // namespace

TMainMenu::TMainMenu(TControl* owner) : owner_(owner) { tk::OwnComponent(owner, this); }

TMainMenu::~TMainMenu() {
  if (owner_) {
    tk::DisownComponent(owner_, this);
    if (MenuBarHost* bar = BarOf(owner_)) bar->MenuGone(this);
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) delete *it;
}

void TMainMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  // A bar already on the form shows the new menu at once.
  if (MenuBarHost* bar = BarOf(owner_)) bar->MenuChanged(this);
}

const std::vector<TMenuItem*>& TMainMenu::Items() const { return items_; }
TForm* TMainMenu::OwnerForm() const { return owner_ ? owner_->OwnerForm() : nullptr; }
