/*
 * Builds the whole form in its constructor: a bevelled panel holds the icon and two labels, while
 * the OK button is created on the form itself and lies over the panel's lower part. The icon's
 * load result is kept for IconLoaded.
 */
#include "TAboutBox.h"

// No help context anywhere on this form: F1 does nothing here. No event
// handlers either: OK (or Enter) ends the modal run with mrOk.
TAboutBox::TAboutBox(const std::string& iconPath) {
  SetName("AboutBox");
  SetCaption("About");
  SetClientSize(170, 145);
  SetPosition(TPosition::poScreenCenter);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(0);

  const TFont font{"MS Sans Serif", -11, true, clBlack};

  Panel1 = new TPanel(this);
  Panel1->SetName("Panel1");
  // Leaves a margin of 8 at the left, top and bottom (8 + 129 = 137 of 145) and 9 at the right.
  Panel1->SetBounds(8, 8, 153, 129);
  Panel1->SetBevelInner(TBevelCut::bvRaised);
  Panel1->SetBevelOuter(TBevelCut::bvLowered);
  Panel1->SetTabOrder(0);

  Image1 = new TImage(Panel1);
  Image1->SetName("Image1");
  Image1->SetBounds(8, 8, 33, 32);
  // A failed load does not stop construction; the box still gets its labels and button.
  iconLoaded_ = Image1->LoadPicture(iconPath);

  ProductName = new TLabel(Panel1);
  ProductName->SetName("ProductName");
  ProductName->SetFont(font);
  ProductName->SetAutoSize(true);
  // Width and height are 0 because auto-size is on.
  ProductName->SetBounds(48, 8, 0, 0);
  ProductName->SetCaption("Jingler");

  Version = new TLabel(Panel1);
  Version->SetName("Version");
  Version->SetFont(font);
  Version->SetAutoSize(true);
  Version->SetBounds(48, 24, 0, 0);
  Version->SetCaption("Version 1.0");

  OKButton = new TBitBtn(this);
  OKButton->SetName("OKButton");
  OKButton->SetKind(TBitBtnKind::bkOK);
  OKButton->SetBounds(47, 98, 77, 27);
  OKButton->SetCaption("OK");
  OKButton->SetMargin(12);
  OKButton->SetSpacing(12);
  OKButton->SetFont(font);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  OKButton->SetTabOrder(1);
  OKButton->SetAccessibleDescription("Closes the About box");
  Image1->SetAccessibleName("Jingler icon");

  SetActiveControl(OKButton);
}
