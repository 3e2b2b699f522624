// What a press of a play button, a loop box, QUIET! or a key does to the
// sound. The loop boxes' colours record what each slot is doing (see
// TJingler.h).
#include "TJingler.h"

#include <utility>

#include "MixerSession.h"
#include "TApplication.h"
#include "mixer.h"

void TJingler::FormKeyDown(TObject*, TKey& Key, TShiftState) {
  // The shift state is not looked at (Shift+1 plays slot 1), and the key
  // goes on to the focused control unchanged.
  if (Key >= VK_0 + 1 && Key <= VK_0 + SlotCount) {
    PressSlotKey(Key - (VK_0 + 1));
  } else if (Key == VK_CONTROL) {
    PressQuietKey();
  } else if (Key == VK_ESCAPE) {
    PressEscapeKey();
  }
}

void TJingler::PlaySlot(int i) {
  MixPump();
  MixPlay(&Slots[i].Play);
  WatchProgress();
}

void TJingler::Button0Click(TObject* Sender) {
  const int i = SlotOf(Sender);
  if (i < 0) return;
  const int16_t channel = Slots[i].Play.Channel;

  // Other looping slots on this channel are about to lose their sound (or
  // already have): show them idle. Runs on every press, also on presses that
  // only stop a sound.
  for (int j = 0; j < SlotCount; ++j) {
    if (j != i && Slots[j].Play.Channel == channel && Slots[j].Play.Loops != 0) {
      LoopBox(j)->SetColor(clBtnFace);
    }
  }

  TCheckBox* box = LoopBox(i);
  const TColor colour = box->Color();
  if (Slots[i].Play.Loops == 0) {
    if (i != TimedSlot) {
      PlaySlot(i);
    } else if (colour != clRed) {
      // Handlers run by the pending messages still see the loop stopped: a
      // wave-done notice in this moment is ignored.
      PlaySlot(i);
      Application->ProcessMessages();
      TimedLoopOn = true;
      box->SetColor(clRed);
    } else {
      // The pass now sounding plays to its end; none follows it.
      LoopTimer->SetInterval(0);
      TimedLoopOn = false;
      box->SetColor(clBtnFace);
    }
  } else {
    if (colour != clGreen) {
      PlaySlot(i);
      Application->ProcessMessages();
      box->SetColor(clGreen);
    } else {
      MixFlushChannel(MixSession, channel, NoRemix);
      box->SetColor(clBtnFace);
    }
  }
  ShowSlotStates();
}

void TJingler::CheckBox0Click(TObject* Sender) {
  const int i = SlotOf(Sender);
  if (i < 0) return;
  ApplyLoopBox(i);
}

void TJingler::SetSlotLoop(int i, bool loops) {
  TCheckBox* box = LoopBox(i);
  if (box->Checked() == loops) return;
  // A check set from code would run the handler; the change is applied here
  // instead, once, and no handler runs as a side effect.
  TNotifyEvent handler;
  std::swap(handler, box->OnClick);
  box->SetChecked(loops);
  std::swap(handler, box->OnClick);
  ApplyLoopBox(i);
}

void TJingler::ApplyLoopBox(int i) {
  TCheckBox* box = LoopBox(i);
  PlayParams& play = Slots[i].Play;
  if (box->Checked()) {
    // Applies from the next press. The slot keeps to its own channel, the
    // one that stopping the loop flushes.
    play.Loops = LoopForever;
    play.Flags &= ~PlayLruChannel;
    return;
  }
  play.Loops = 0;
  const TColor colour = box->Color();
  if (colour != clBtnFace) MixFlushChannel(MixSession, play.Channel, NoRemix);
  if (colour == clRed) {
    LoopTimer->SetInterval(0);
    TimedLoopOn = false;
  }
  box->SetColor(clBtnFace);
  ShowSlotStates();
}

void TJingler::QuBtnClick(TObject*) {
  // Check marks, Loops and the timed slot stay: the next press starts again.
  LoopTimer->SetInterval(0);
  TimedLoopOn = false;
  fadeAllEnds_ = {};
  MixFlushChannel(MixSession, 7, AllChannels);
  for (int i = 0; i < SlotCount; ++i) {
    if (LoopBox(i)->Color() != clBtnFace) LoopBox(i)->SetColor(clBtnFace);
  }
  ShowSlotStates();
}
