#include "RemoteWindow.h"

#include "SlotProgress.h"
#include "SlotTable.h"
#include "TApplication.h"
#include "TJingler.h"

bool RemoteWindow::DialogOpen() const { return Application->ModalRunning(); }

bool RemoteWindow::Locked() const { return Jingler->SafetyLocked(); }

void RemoteWindow::PressSlot(int i) { Jingler->PressSlotKey(i); }

void RemoteWindow::PressQuiet() { Jingler->PressQuietKey(); }

bool RemoteWindow::SetLoopBox(int i, bool checked) { return Jingler->ClickLoopBoxTo(i, checked); }

SlotReport RemoteWindow::Slot(int i) const {
  SlotReport report;
  report.Caption = Jingler->PlayButton(i)->Caption();
  const SlotProgress progress = SlotProgress::Read()[i];
  report.Sounding = progress.Sounding;
  if (progress.Sounding && progress.Rate > 0 && progress.Frames > progress.Position)
    report.SecondsLeft = static_cast<float>(progress.Frames - progress.Position) / progress.Rate;
  // The loop box's colour is the slot's play state; a slot with no sound
  // to play says so first.
  const TColor colour = Jingler->LoopBox(i)->Color();
  if (Slots[i].WavePath.empty()) {
    report.State = RemoteSlotState::Empty;
  } else if (Slots[i].Play.Wave == 0) {
    report.State = RemoteSlotState::Missing;
  } else if (colour == clGreen) {
    report.State = RemoteSlotState::Looping;
  } else if (colour == clRed) {
    report.State = RemoteSlotState::Timed;
  } else {
    report.State = progress.Sounding ? RemoteSlotState::Playing : RemoteSlotState::Idle;
  }
  return report;
}
