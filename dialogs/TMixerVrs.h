// The mixer version dialog: the mixer library's version and build date, read
// once when the form is created and shown unchanged for the whole run.
#pragma once

#include "TBitBtn.h"
#include "TForm.h"
#include "TLabel.h"

class TMixerVrs : public TForm {
 public:
  TMixerVrs();

  TLabel* Label1;
  TLabel* Version;
  TLabel* Label3;
  TLabel* CompDate;
  TBitBtn* BitBtn1;

  // Asks the mixer library for its version once; on failure the design texts
  // stay ("Version: " and an empty date).
  void FormCreate(TObject* Sender);
};

extern TMixerVrs* MixerVrs;
