/*
 * Keeps the menus of a form's bar and passes the bar to the form again when a menu is added while
 * it is in use.
 */
#include "TMainMenu.h"

#include "QtControlImpl.h"
#include "TForm.h"
#include "TMenuItem.h"

TMainMenu::TMainMenu(TForm* owner) : owner_(owner) { tk::OwnComponent(owner, this); }

TMainMenu::~TMainMenu() {
  if (owner_) {
    tk::DisownComponent(owner_, this);
    // The form lets go of the bar while its items still exist; they are deleted afterwards.
    if (owner_->Menu() == this) owner_->SetMenu(nullptr);
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) delete *it;
}

void TMainMenu::Add(TMenuItem* item) {
  items_.push_back(item);
  // A bar already on the form shows the new menu at once.
  if (owner_ && owner_->Menu() == this) owner_->SetMenu(this);
}

const std::vector<TMenuItem*>& TMainMenu::Items() const { return items_; }
TForm* TMainMenu::OwnerForm() const { return owner_; }
