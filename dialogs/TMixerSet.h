// The mixer settings dialog: playback rate and stereo. Its controls are set
// only at creation, so every showing presents the operator's last choice,
// a cancelled one included. The caller maps the choice to a session on mrOk.
#pragma once

#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TForm.h"
#include "TRadioGroup.h"

class TMixerSet : public TForm {
 public:
  TMixerSet();

  TRadioGroup* PbackRate;  // item 0, 1, 2: 11, 22, 44 kHz
  TCheckBox* StereoOn;     // checked: two channels
  TBitBtn* OkButn;
  TBitBtn* CanclBtn;
};

extern TMixerSet* MixerSet;
