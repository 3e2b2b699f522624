#include <gtest/gtest.h>

#include "TBevel.h"
#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "TRadioGroup.h"
#include "TSpinButton.h"
#include "TTimer.h"
#include "TUserInput.h"

TEST(FormSmoke, EveryKindBuildsShowsAndGoes) {
  auto* form = new TForm();
  form->SetClientSize(200, 150);
  auto* b = new TButton(form);
  b->SetBounds(1, 2, 50, 20);
  new TBitBtn(form);
  new TCheckBox(form);
  new TComboBox(form);
  new TEdit(form);
  new TImage(form);
  new TLabel(form);
  auto* p = new TPanel(form);
  new TBevel(p);
  new TRadioGroup(form);
  new TSpinButton(form);
  new TTimer(form);
  auto* menu = new TMainMenu(form);
  auto* top = new TMenuItem();
  top->SetCaption("Form");
  menu->Add(top);
  auto* sub = new TMenuItem();
  top->Add(sub);
  form->SetMenu(menu);
  form->Show();
  TUserInput::PressKey(form, VK_0 + 1);
  TUserInput::Wait(10);
  delete form;
}
