/*
 * Builds the mixer settings dialog and lets a caller preset the choice it presents. The
 * constructor starts it at 11 kHz mono, and ShowSettings may later overwrite both controls.
 * Nothing here calls the mixer: the choice lives only in the radio group and the check box, where
 * the caller reads it after mrOk.
 */
#include "TMixerSet.h"

TMixerSet* MixerSet = nullptr;

TMixerSet::TMixerSet() {
  SetName("MixerSet");
  SetEditing(true);
  SetCaption("Mixer Settings");
  SetClientSize(234, 106);
  SetPosition(TPosition::poDesigned);
  SetDesignPosition(204, 152);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFont(TFont{"System", -13});
  SetHelpContext(14);

  // The start values match the session the main window opens at start-up:
  // 11 kHz, mono.
  PbackRate = new TRadioGroup(this);
  PbackRate->SetName("PbackRate");
  PbackRate->SetBounds(8, 0, 217, 41);
  PbackRate->SetCaption("Playback Sampling Rate");
  // The order is relied on: ShowSettings selects by index, so a moved or inserted item needs its
  // mapping changed too.
  PbackRate->SetItems({"11 kBd", "22 kBd", "44 kBd"});
  PbackRate->SetColumns(3);
  PbackRate->SetItemIndex(0);
  PbackRate->SetHelpContext(14);
  PbackRate->SetTabOrder(0);

  StereoOn = new TCheckBox(this);
  StereoOn->SetName("StereoOn");
  StereoOn->SetBounds(24, 48, 177, 17);
  StereoOn->SetCaption("Play Stereo Format Files");
  StereoOn->SetChecked(false);
  StereoOn->SetHelpContext(14);
  StereoOn->SetTabOrder(1);

  OkButn = new TBitBtn(this);
  OkButn->SetName("OkButn");
  OkButn->SetKind(TBitBtnKind::bkOK);
  OkButn->SetBounds(8, 72, 105, 25);
  OkButn->SetCaption("OK");
  OkButn->SetDefault(true);
  OkButn->SetModalResult(mrOk);
  OkButn->SetHelpContext(14);
  OkButn->SetTabOrder(2);

  CanclBtn = new TBitBtn(this);
  CanclBtn->SetName("CanclBtn");
  CanclBtn->SetKind(TBitBtnKind::bkCancel);
  CanclBtn->SetBounds(120, 72, 105, 25);
  CanclBtn->SetCaption("Cancel");
  CanclBtn->SetCancel(true);
  CanclBtn->SetModalResult(mrCancel);
  CanclBtn->SetHelpContext(14);
  CanclBtn->SetTabOrder(3);

  PbackRate->SetAccessibleDescription("The rate every sound is mixed at; higher sounds better");
  StereoOn->SetAccessibleDescription("Checked, the mixer plays in stereo, else in mono");
  OkButn->SetAccessibleDescription("Applies the settings; the sounds are loaded again");
  CanclBtn->SetAccessibleDescription("Closes without changing the settings");

  // Puts the focus on OK although the rate group is first in tab order; it has to follow the
  // creation of OkButn.
  SetActiveControl(OkButn);
}

// Despite its name this does not open the dialog; it only sets the two controls.
void TMixerSet::ShowSettings(int16_t rate, int16_t channels) {
  // The rate is in whole kHz, not Hz: 22 selects item 1, while 22050 would match neither test and
  // select item 0.
  PbackRate->SetItemIndex(rate == 44 ? 2 : rate == 22 ? 1 : 0);
  StereoOn->SetChecked(channels == 2);
}
