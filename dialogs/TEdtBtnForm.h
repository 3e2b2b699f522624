// The slot editor: a modal dialog that edits a working copy of one sound
// slot (wave path, caption, channel, play options) and tells its caller what
// to apply through two change flags. It touches no slot and makes no mixer
// call.
//
// Caller's protocol: before ShowModal, set FilePth's caption to the slot's
// path, SlotParams to a copy of the slot's play parameters and BtnCapt's text
// to the slot's caption (twelve spaces for none). After mrOk, BtnCapt's text
// is the new caption (empty: none); SlotParams is to be copied back when
// ParamsChanged; FilePth's caption is the new path (empty: no wave) when
// PathChanged. Any other result: apply nothing.
#pragma once

#include <string>

#include "TBevel.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TOpenDialog.h"
#include "TPanel.h"
#include "mixer.h"

class TEdtBtnForm : public TForm {
 public:
  TEdtBtnForm();

  TPanel* FilePth;
  TEdit* BtnCapt;
  TBevel* Bevel1;
  TCheckBox* QueueOn;
  TCheckBox* HiPriOn;
  TCheckBox* LRChanl;
  TComboBox* ChnlSet;
  TButton* ClearBtn;
  TLabel* Label1;
  TLabel* Label2;
  TBitBtn* OkButn;
  TBitBtn* CanclBtn;
  TOpenDialog* OpenDialog1;  // owned by the form, like the controls
  TLabel* Label3;

  // The dialog reads Channel, NotifyWnd, Flags and Loops and writes only
  // Flags and Channel; the other fields pass through untouched.
  PlayParams SlotParams{};
  bool ParamsChanged = false;  // SlotParams is to be copied back into the slot
  bool PathChanged = false;    // a new path was chosen, or the path was cleared

  // The record to copy back into the slot when ParamsChanged, given what the
  // slot holds now: SlotParams, but with the slot's wave as it is now, since
  // a load in the background may have landed while the dialog was open.
  PlayParams AppliedParams(const PlayParams& slotNow) const;

  // Once per modal showing: resets both flags, remembers the caption and sets
  // the channel box and the option boxes from SlotParams.
  void FormShow(TObject* Sender);
  // On every close (OK, Cancel, Esc): turns twelve spaces into no caption and
  // writes the boxes back into SlotParams. Leaves Action as it is.
  void FormClose(TObject* Sender, TCloseAction& Action);
  // Lets the operator choose a wave file; the caption follows its name.
  void FilePthDblClick(TObject* Sender);
  // Sets back any text that is not a single channel digit 0-7.
  void ChnlSetChange(TObject* Sender);
  // Keeps the caption at 12 characters and never empty. Text typed or
  // pasted into the twelve-space mark, wherever the caret was, replaces the
  // whole mark: the mark means "no caption", it is not the operator's text.
  void BtnCaptChange(TObject* Sender);
  // After confirmation, empties the path and caption and restores the
  // default channel and options.
  void ClearBtnClick(TObject* Sender);

 private:
  std::string captionShown_;  // the caption box's text before its last change
};

// The caption the editor puts back when its caption box is emptied: the
// caption the dialog opened with, or twelve spaces after CLEAR; empty
// whenever the dialog is closed.
const std::string& EdtBtnSavedCaption();

extern TEdtBtnForm* EdtBtnForm;
