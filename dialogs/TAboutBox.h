// The About box: the program's icon, name and version, and OK.
//
// Its global is the main window's `AboutBox` (a TForm*), which start-up sets
// to the instance it creates: the main window shows it without knowing this
// class.
#pragma once

#include <string>

#include "AppIcon.h"
#include "TBitBtn.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"

class TAboutBox : public TForm {
 public:
  // `iconPath`: the program's icon, a PNG file or Qt resource path.
  explicit TAboutBox(const std::string& iconPath = JinglerIconResource);

  TPanel* Panel1;
  TImage* Image1;
  TLabel* ProductName;
  TLabel* Version;
  TBitBtn* OKButton;

  // Whether Image1 shows the icon (false when it could not be read).
  bool IconLoaded() const { return iconLoaded_; }

 private:
  bool iconLoaded_ = false;
};
