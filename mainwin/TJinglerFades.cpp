// Fades, the stop of one slot, and Esc: the gentle ends of a cue beside
// QUIET!'s cut. The levels themselves are the slot table's neighbours
// (SlotLevels); what is here is what the window shows of an ended cue.
#include "TJingler.h"

#include "SlotLevels.h"

void TJingler::PressEscapeKey() {
  // The second press is for when the fade is too slow: it must not wait
  // for the mixer to report the fade, only for the operator's time.
  if (std::chrono::steady_clock::now() < fadeAllEnds_) {
    PressQuietKey();
    return;
  }
  FadeAllOut();
}

void TJingler::FadeAllOut() {
  FadeAll();
  fadeAllEnds_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(FadeAllMs());
  LoopTimer->SetInterval(0);
  TimedLoopOn = false;
  for (int i = 0; i < SlotCount; ++i) {
    if (LoopBox(i)->Color() != clBtnFace) LoopBox(i)->SetColor(clBtnFace);
  }
  ShowSlotStates();
}

void TJingler::FadeSlotOut(int i) {
  // The timed loop ends in its pause too, where nothing sounds to fade: a
  // fade asked for there is meant for the passes to come.
  if (FadeSlot(i) || (i == TimedSlot && TimedLoopOn)) EndSlotLoop(i);
  ShowSlotStates();
}

void TJingler::StopSlotAlone(int i) {
  if (StopSlot(i) || (i == TimedSlot && TimedLoopOn)) EndSlotLoop(i);
  ShowSlotStates();
}

void TJingler::EndSlotLoop(int i) {
  if (i == TimedSlot) {
    LoopTimer->SetInterval(0);
    TimedLoopOn = false;
  }
  if (LoopBox(i)->Color() != clBtnFace) LoopBox(i)->SetColor(clBtnFace);
}
