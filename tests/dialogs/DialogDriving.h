// Small helpers for driving the dialogs as an operator would.
#pragma once

#include <string>

#include "Events.h"
#include "TButton.h"
#include "TForm.h"
#include "TUserInput.h"

// How a dialog is closed.
enum class Closing { Enter, Esc, ClickOk, ClickCancel, WindowClose };

inline void CloseDialog(TForm& form, TButton* ok, TButton* cancel, Closing how) {
  switch (how) {
    case Closing::Enter:
      TUserInput::PressKey(&form, VK_RETURN);
      break;
    case Closing::Esc:
      TUserInput::PressKey(&form, VK_ESCAPE);
      break;
    case Closing::ClickOk:
      TUserInput::Click(ok);
      break;
    case Closing::ClickCancel:
      TUserInput::Click(cancel);
      break;
    case Closing::WindowClose:
      form.Close();
      break;
  }
}

// Replaces the whole text of an edit or combo box by typing over it, as an
// operator does after selecting all; each typed character is one change.
inline void Retype(TForm& form, TControl* box, const std::string& text) {
  box->SetFocus();
  TUserInput::PressKey(&form, VK_A, ssCtrl);
  TUserInput::Type(box, text);
}
