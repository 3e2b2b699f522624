// The desktop's open-file dialog.
#pragma once

#include <string>

#include "TComponent.h"

class TControl;

using TOpenOptions = unsigned;
inline constexpr TOpenOptions ofPathMustExist = 1;
inline constexpr TOpenOptions ofFileMustExist = 2;
inline constexpr TOpenOptions ofCreatePrompt = 4;
inline constexpr TOpenOptions ofOverwritePrompt = 8;  // a save dialog asks before replacing a file

class TOpenDialog : public TComponent {
 public:
  explicit TOpenDialog(TControl* owner);
  ~TOpenDialog() override;  // an owner's dialog may also be deleted first

  std::string Title;
  std::string DefaultExt;  // without the dot
  // "Description|pattern[|Description|pattern...]"; patterns match in any
  // letter case.
  std::string Filter;
  TOpenOptions Options = 0;
  std::string InitialDir;  // empty: the dialog's own choice
  std::string FileName;    // seeds the dialog; the chosen full path afterwards

  // Runs the dialog modally; true when a file was chosen (FileName holds it).
  bool Execute();
  // True for a save dialog (TSaveDialog).
  bool Saving() const { return saving_; }

 protected:
  bool saving_ = false;

 private:
  TControl* owner_;
};
