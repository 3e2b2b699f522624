/*
 * Carries remote commands to the main window, the level functions and the output choice, and
 * gathers their state into reports. It keeps no state of its own: each call reads or changes the
 * program's globals directly. Commands mostly pass straight through; the real work is in building
 * a slot's report, which merges the window's view with the slot table.
 */
#include "RemoteWindow.h"

#include "OutputChoice.h"
#include "SlotLevels.h"
#include "SlotTable.h"
#include "TApplication.h"
#include "TJingler.h"
#include "TLevels.h"

bool RemoteWindow::EditingDialogOpen() const { return Application->EditingDialogOpen(); }

bool RemoteWindow::Locked() const { return Jingler->SafetyLocked(); }

void RemoteWindow::PressSlot(int i) { Jingler->PressSlotKey(i); }

void RemoteWindow::PressQuiet() { Jingler->PressQuietKey(); }

bool RemoteWindow::SetLoopBox(int i, bool checked) { return Jingler->ClickLoopBoxTo(i, checked); }

void RemoteWindow::SetLevel(int i, float db) { SetSlotLevel(i, db); }

void RemoteWindow::SetMaster(float db) { SetMasterLevel(db); }

void RemoteWindow::Fade(int i) { Jingler->FadeSlotOut(i); }

void RemoteWindow::FadeAll() { Jingler->FadeAllOut(); }

// Caption, progress and window state come from one CurrentView call, while the level, path and
// wave are read separately. The index must be valid for Slots.
SlotReport RemoteWindow::Slot(int i) const {
  const SlotView view = Jingler->CurrentView(i);
  const SlotProgress& progress = view.Progress;
  SlotReport report;
  report.Caption = view.Caption;
  report.Sounding = progress.Sounding;
  report.LevelDb = SlotLevel(i);
  // Guards the division and keeps the remainder positive; otherwise SecondsLeft stays at its
  // default. With 441000 frames, position 176400 and rate 44100, 264600 / 44100 gives 6 seconds.
  if (progress.Sounding && progress.Rate > 0 && progress.Frames > progress.Position) {
    const double framesLeft = progress.Frames - progress.Position;
    report.SecondsLeft = static_cast<float>(framesLeft / progress.Rate);
  }
  // A slot with no sound to play says so first (a file chosen in the editor
  // that could not be loaded is missing too, not only a board's, but one
  // still loading is not missing yet); otherwise the window's own state,
  // "once" being what a controller calls playing.
  if (Slots[i].WavePath.empty()) {
    report.State = RemoteSlotState::Empty;
  } else if (view.State == SlotState::Loading) {
    report.State = RemoteSlotState::Loading;
  } else if (Slots[i].Play.Wave == 0) {
    report.State = RemoteSlotState::Missing;
  } else {
    switch (view.State) {
      case SlotState::Idle:
        report.State = RemoteSlotState::Idle;
        break;
      case SlotState::Once:
        report.State = RemoteSlotState::Playing;
        break;
      case SlotState::Looping:
        report.State = RemoteSlotState::Looping;
        break;
      // Both phases of a timed slot report Timed; Sounding is passed on separately.
      case SlotState::TimedLoop:
      case SlotState::TimedPause:
        report.State = RemoteSlotState::Timed;
        break;
      case SlotState::Missing:
        report.State = RemoteSlotState::Missing;
        break;
      case SlotState::Loading:
        report.State = RemoteSlotState::Loading;
        break;
    }
  }
  return report;
}

bool RemoteWindow::ChooseOutput(const std::string& name) { return ChooseOutputDevice(name); }

void RemoteWindow::Pfl(int i) {
  // The toggle happens even without a Levels window; only the display update is skipped.
  TogglePfl(i);
  if (Levels) Levels->ShowPfl();
}

OutputsReport RemoteWindow::Outputs() const { return {OutputDevice(), CueOutputOn(), CueDevice()}; }
