// "Clear Button Data?" with OK and Cancel. Callers clear only on mrOk.
#pragma once

#include "TBitBtn.h"
#include "TForm.h"
#include "TLabel.h"

class TConfClear : public TForm {
 public:
  TConfClear();

  TBitBtn* BitBtn1;  // OK, the default button
  TBitBtn* BitBtn2;  // Cancel, the cancel button
  TLabel* Label1;
};

extern TConfClear* ConfClear;
