// The mixer settings dialog: playback rate and stereo. Its controls are set
// only at creation, so every showing presents the operator's last choice,
// a cancelled one included. The caller maps the choice to a session on mrOk.
#pragma once

#include <cstdint>

#include "TBitBtn.h"
#include "TCheckBox.h"
#include "TForm.h"
#include "TRadioGroup.h"

class TMixerSet : public TForm {
 public:
  TMixerSet();

  // Shows `rate` (11, 22 or 44 kHz; any other as 11) and `channels` (2:
  // stereo, else mono) as the choice, as if the operator had made it: for a
  // session put in force elsewhere, so that OK here keeps it.
  void ShowSettings(int16_t rate, int16_t channels);

  TRadioGroup* PbackRate;  // item 0, 1, 2: 11, 22, 44 kHz
  TCheckBox* StereoOn;     // checked: two channels
  TBitBtn* OkButn;
  TBitBtn* CanclBtn;
};

extern TMixerSet* MixerSet;
