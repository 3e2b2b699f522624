// The desktop's save-file dialog: the open dialog's settings, a name that
// need not exist yet, and with ofOverwritePrompt a question before an
// existing file is chosen. Tests answer it as they answer open dialogs
// (the test driver's TUserInput::AnswerFileDialogs; Saving() tells the two apart).
#pragma once

#include "TOpenDialog.h"

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TControl* owner) : TOpenDialog(owner) { saving_ = true; }
};
