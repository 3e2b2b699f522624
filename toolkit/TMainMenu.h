// The menu bar of a form. Its items are the bar's menus.
//
// While a menu is open the bar keeps the help context of the highlighted
// item (or of the nearest menu above it with one); F1 then closes the menu
// and asks for that context.
#pragma once

#include <vector>

#include "TComponent.h"

class TControl;
class TForm;
class TMenuItem;

class TMainMenu : public TComponent {
 public:
  // Owned by `owner`, the form whose bar may show it (TForm::SetMenu).
  explicit TMainMenu(TControl* owner);
  ~TMainMenu() override;

  void Add(TMenuItem* item);  // takes ownership
  const std::vector<TMenuItem*>& Items() const;
  TForm* OwnerForm() const;

 private:
  TControl* owner_;
  std::vector<TMenuItem*> items_;
};
