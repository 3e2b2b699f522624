// The slot editor's flow from an edit button, a slot's wave replaced, and
// Clear all.
#include "TJingler.h"

#include "SlotLoads.h"
#include "SlotWatch.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "mixer.h"

namespace {

// What the slot editor shows for a slot with no caption.
constexpr const char* NoCaptionMark = "            ";

}  // namespace

void TJingler::EdtBtn0Click(TObject* Sender) {
  const int i = SlotOf(Sender);
  if (i < 0) return;
  SoundSlot& slot = Slots[i];
  TButton* play = PlayButton(i);

  EdtBtnForm->FilePth->SetCaption(slot.WavePath);
  EdtBtnForm->SlotParams = slot.Play;
  // Twelve spaces are the editor's mark for no caption.
  EdtBtnForm->BtnCapt->SetText(play->Caption().empty() ? NoCaptionMark : play->Caption());
  if (EdtBtnForm->ShowModal() != mrOk) return;

  // Caption and enabled state first, then the pending messages: a timer tick
  // or wave-done notice waiting now still finds the slot unchanged.
  SetPlayCaption(i, EdtBtnForm->BtnCapt->Text());
  ShowSlotStates();
  MixPump();
  Application->ProcessMessages();

  // The editor writes only Flags and Channel into its copy; the whole record
  // goes back, so the other fields keep the values they had.
  if (EdtBtnForm->ParamsChanged) slot.Play = EdtBtnForm->AppliedParams(slot.Play);
  if (!EdtBtnForm->PathChanged) {
    ShowSlotStates();
    return;
  }

  ReplaceSlotWave(i, EdtBtnForm->FilePth->Caption());
  if (slot.WavePath.empty()) {
    // A cleared slot gets back its own channel, whatever the editor showed.
    slot.Play.Channel = static_cast<int16_t>(i);
    ShowSlotStates();
  }
}

void TJingler::ReplaceSlotWave(int i, const std::string& path) {
  SoundSlot& slot = Slots[i];
  slot.WavePath = path;
  WaveFileName = path;
  // The previous wave goes, and with it a load of the slot still under way:
  // nothing of the old path may land after this.
  CancelSlotLoad(i);
  MixFreeWave(MixSession, slot.Play.Wave);
  slot.Play.Wave = 0;
  if (!path.empty()) LoadSlotWave(i);
}

void TJingler::SetPlayCaption(int i, const std::string& caption) {
  TButton* play = PlayButton(i);
  play->SetCaption(caption);
  play->SetEnabled(!caption.empty());
  CaptionChanged(i);
}

void TJingler::Clear1Click(TObject*) {
  if (ConfClear->ShowModal() != mrOk) return;
  ClearAllSlots();
}

void TJingler::ClearAllSlots() {
  // QUIET! first: from here on nothing sounds and no replay can start.
  QuBtn->Click();
  for (int i = 0; i < SlotCount; ++i) {
    Slots[i].WavePath.clear();
    CancelSlotLoad(i);
    MixFreeWave(MixSession, Slots[i].Play.Wave);
    ResetSlotPlay(Slots[i], i);
  }
  for (int i = 0; i < SlotCount; ++i) PlayButton(i)->SetCaption("");
  for (int i = 0; i < SlotCount; ++i) PlayButton(i)->SetEnabled(false);
  // After QUIET! and with Loops already 0, unchecking makes no mixer call
  // and stops no timer.
  for (int i = 0; i < SlotCount; ++i) SetSlotLoop(i, false);
  LoopChnl->SetText(NoTimedSlotText);
  TimedSlot = -1;
  LoopChnlText = NoTimedSlotText;
  SetLoopDelayTenths(LoopDelayMinMs / 100);
  ShowSlotStates();
}
