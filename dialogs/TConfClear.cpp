/*
 * Builds the small confirmation dialog that the slot editor's CLEAR button runs modally; either
 * button ends it through its modal result, and ClearBtnClick goes on only for mrOk.
 */
#include "TConfClear.h"

// The constructor does not set this pointer, and ClearBtnClick calls through it unchecked, so it
// must be assigned before CLEAR can be clicked.
TConfClear* ConfClear = nullptr;

// No help context anywhere on this dialog: F1 does nothing here.
TConfClear::TConfClear() {
  SetName("ConfClear");
  SetEditing(true);
  SetCaption("CONFIRM");
  SetClientSize(145, 40);
  SetPosition(TPosition::poDesigned);
  SetDesignPosition(253, 152);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFont(TFont{"System", -13});

  BitBtn1 = new TBitBtn(this);
  BitBtn1->SetName("BitBtn1");
  BitBtn1->SetKind(TBitBtnKind::bkOK);
  BitBtn1->SetBounds(0, 16, 73, 25);
  BitBtn1->SetCaption("OK");
  BitBtn1->SetDefault(true);
  BitBtn1->SetModalResult(mrOk);
  BitBtn1->SetTabOrder(0);

  BitBtn2 = new TBitBtn(this);
  BitBtn2->SetName("BitBtn2");
  BitBtn2->SetKind(TBitBtnKind::bkCancel);
  // Starts at 72, one pixel inside the 73-wide OK button, so that 72 + 73 fills the client width
  // of 145.
  BitBtn2->SetBounds(72, 16, 73, 25);
  BitBtn2->SetCaption("Cancel");
  BitBtn2->SetCancel(true);
  BitBtn2->SetModalResult(mrCancel);
  BitBtn2->SetTabOrder(1);

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetBounds(8, 0, 122, 16);
  Label1->SetAutoSize(false);
  Label1->SetCaption("Clear Button Data?");

  BitBtn1->SetAccessibleDescription("Clears, as asked");
  BitBtn2->SetAccessibleDescription("Clears nothing");
}
