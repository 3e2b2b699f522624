// Toolkit-private: what the owner of a menu does when the menu changes. A
// form's data implements it; a menu tells its owner through it, so that the
// menu needs no form class. UI thread.
#pragma once

class TMainMenu;

class MenuBarHost {
 public:
  // `menu` has a new item: a bar that shows it shows its items anew.
  virtual void MenuChanged(TMainMenu* menu) = 0;
  // `menu` is going: a bar that shows it is taken away.
  virtual void MenuGone(TMainMenu* menu) = 0;

 protected:
  ~MenuBarHost() = default;
};
