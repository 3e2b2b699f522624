// The main window's life with the mixer session: start-up and the end,
// activation, Config. -> Mixer, the background loads of single slots and
// the boxes about those that failed, and the caption that says whether
// sound goes out.
#include "TJingler.h"

#include "MixerSession.h"
#include "TApplication.h"
#include "TLevels.h"
#include "TMixerSet.h"
#include "WaveLoadMessage.h"
#include "WindowCaption.h"
#include "mixer.h"

void TJingler::FormCreate(TObject*) {
  SetKeyPreview(true);
  BeginStartUp(Handle());
  SetMessageHandler(WaveDoneMessage, [this](TMessage& message) { WaveDone(message); });
  SetMessageHandler(LoadFailedMessage, [this](TMessage& message) { ShowLoadFailures(message); });
  ConfigureMixer(11, 1);
  EndStartUp();
}

void TJingler::FormDestroy(TObject*) { CloseSession(); }

void TJingler::FormActivate(TObject*) {
  if (!AboutShown && AboutBox != nullptr) AboutBox->ShowModal();
  AboutShown = true;
  ActivateSession();
  Boards->LoadPending();
}

void TJingler::FormDeactivate(TObject*) {
  // The Levels window is the one form of the program that takes the focus
  // from the main window without a modal run: the show plays on while the
  // operator rides its faders.
  if (LevelsWindow != nullptr && LevelsWindow->Visible()) return;
  DeactivateSession();
}

void TJingler::MixerCfgClick(TObject*) {
  if (MixerSet->ShowModal() != mrOk) return;
  static constexpr int16_t rates[] = {11, 22, 44};
  const int item = MixerSet->PbackRate->ItemIndex();
  const int16_t rate = (item >= 0 && item < 3) ? rates[item] : rates[0];
  const int16_t channels = MixerSet->StereoOn->Checked() ? 2 : 1;
  ConfigureMixer(rate, channels);
}

void TJingler::ConfigureMixer(int16_t rate, int16_t channels) {
  // A box still due for a reload before this one is no news any more.
  reloadFailures_.clear();
  reloadEnded_ = false;
  const SlotLoadRequest request =
      ConfigureMixerSession(rate, channels, [this](const SlotLoadEnd& end) {
        ResumeAfterLoad(end);
        ShowSlotStates();
        if (end.Outcome == SlotLoadOutcome::Failed) reloadFailures_.push_back(end.Failure);
        if (end.RequestDone && !reloadFailures_.empty()) {
          reloadEnded_ = true;
          PostMessage(Handle(), LoadFailedMessage, 0, 0);
        }
      });
  if (request == 0) return;
  std::vector<int> slots;
  for (int i = 0; i < SlotCount; ++i)
    if (SlotLoading(i)) slots.push_back(i);
  LoadsBegan(slots);
}

void TJingler::ResumeAfterLoad(const SlotLoadEnd& end) {
  // Cancelled: a newer session's reload, an edit or Clear all took the slot
  // over, and decides what it shows; nothing of a cancelled drop landed.
  if (end.Outcome == SlotLoadOutcome::Cancelled) return;
  const int i = end.Slot;
  TCheckBox* box = LoopBox(i);
  const TColor colour = box->Color();
  if (colour == clBtnFace) return;
  if (end.Outcome == SlotLoadOutcome::Failed) {
    // Nothing of the slot will sound again: it shows idle, as QUIET! would
    // leave it.
    if (colour == clRed) {
      LoopTimer->SetInterval(0);
      TimedLoopOn = false;
    }
    box->SetColor(clBtnFace);
    return;
  }
  if (colour == clGreen) {
    // The old wave took the loop's sound with it; the new one plays it on.
    PlaySlot(i);
    return;
  }
  // The timed loop's pass went with the old wave, and no end of it will
  // come: its pause starts now, as at the end of a pass. A countdown under
  // way goes on and replays the slot's new wave.
  if (i == TimedSlot && TimedLoopOn && !LoopTimer->Running()) LoopTimer->SetInterval(LoopDelayMs);
}

void TJingler::LoadSlotWave(int i) {
  LoadSlots({i}, [this](const SlotLoadEnd& end) {
    ResumeAfterLoad(end);
    ShowSlotStates();
    if (end.Outcome != SlotLoadOutcome::Failed) return;
    editFailures_.push_back(end.Failure);
    PostMessage(Handle(), LoadFailedMessage, 0, 0);
  });
  LoadsBegan({i});
}

void TJingler::LoadsBegan(const std::vector<int>& slots) {
  const auto now = std::chrono::steady_clock::now();
  for (const int i : slots) loadBegan_[i] = now;
  ShowSlotStates();
  WatchProgress();
}

void TJingler::ShowLoadFailures(TMessage&) {
  // Taken first: a box's modal run may deliver further ends.
  std::vector<WaveLoadFailure> edits;
  edits.swap(editFailures_);
  std::vector<WaveLoadFailure> drops;
  drops.swap(dropFailures_);
  for (const WaveLoadFailure& failure : edits)
    Application->ShowWarning(WaveLoadTitle(1), WaveLoadMessage(failure));
  for (const WaveLoadFailure& failure : drops)
    Application->ShowWarning(WaveLoadTitle(1), DroppedWaveMessage(failure));
  if (reloadEnded_) {
    std::vector<WaveLoadFailure> reload;
    reload.swap(reloadFailures_);
    reloadEnded_ = false;
    Application->ShowWarning(WaveLoadTitle(reload.size()), SessionReloadMessage(reload));
  }
}

void TJingler::ShowSoundOutput() {
  WindowCaption caption;
  if (Boards) caption.Board = Boards->Name();
  caption.NoSoundOutput = MixNoSoundOutput();
  caption.Locked = Safety1->Checked();
  SetCaption(caption.Text());
  // White on maroon while no sound goes out, on navy for the lock alone:
  // both above 10:1.
  const std::string band = caption.BandText();
  StatusBand->SetCaption(band);
  StatusBand->SetColor(caption.NoSoundOutput ? clMaroon : clNavy);
  StatusBand->SetAccessibleName(band);
  StatusBand->SetVisible(!band.empty());
  // The same wake tells of devices that came or went, and of a fall back.
  if (Levels) Levels->ShowOutputs();
}
