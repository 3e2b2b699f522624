// The timed loop: the slot chosen in LoopChnl plays again after each of its
// passes, once the pause shown in LoopTime has run out (red box: running).
#include "TJingler.h"

#include <optional>
#include <string>

#include "mixer.h"

namespace {

// The timed-loop box's texts are judged by where they first occur here:
// position 1..8 chooses slots 0..7, 9 and 10 choose none.
constexpr const char* TimedSlotChoices = "12345678--";

// The slot a text in the timed-loop box chooses (-1: none); nothing for a
// text the box refuses.
std::optional<int16_t> TimedSlotOf(const std::string& text) {
  const std::string choices = TimedSlotChoices;
  const size_t at = text.empty() ? std::string::npos : choices.find(text);
  if (at == std::string::npos) return std::nullopt;
  return at < SlotCount ? static_cast<int16_t>(at) : int16_t{-1};
}

}  // namespace

void TJingler::LoopChnlChange(TObject*) {
  const std::optional<int16_t> chosen = TimedSlotOf(LoopChnl->Text());
  if (!chosen) {
    // Refused: the last accepted text comes back (setting it from code is no
    // new change).
    LoopChnl->SetText(LoopChnlText);
    return;
  }
  ChooseTimedSlot(*chosen);
}

void TJingler::ChooseTimedSlot(int16_t chosen) {
  if (chosen < -1 || chosen >= SlotCount) return;
  // A text the operator typed that already stands for the choice stays as
  // typed ("-" as well as "--").
  if (TimedSlotOf(LoopChnl->Text()) != chosen) {
    LoopChnl->SetText(chosen >= 0 ? std::to_string(chosen + 1) : NoTimedSlotText);
  }
  const int16_t old = TimedSlot;
  if (chosen == old) return;

  // The repetition stops, not the sound: the old slot's current pass plays
  // to its end and no replay follows.
  TimedLoopOn = false;
  if (old >= 0) Slots[old].Play.NotifyWnd = 0;
  if (chosen >= 0) {
    Slots[chosen].Play.NotifyWnd = MainWnd;
    Slots[chosen].Play.Flags &= ~PlayLruChannel;
    // A slot looping without end stops looping, its channel flushed.
    if (LoopBox(chosen)->Color() == clGreen) SetSlotLoop(chosen, false);
  }
  TimedSlot = chosen;
  LoopTimer->SetInterval(0);
  if (old >= 0) LoopBox(old)->SetColor(clBtnFace);
  LoopChnlText = LoopChnl->Text();
  ShowSlotStates();
}

void TJingler::SetLoopDelayTenths(unsigned t) {
  // Three digits with leading zeros, a point before the last: 1 -> "00.1",
  // 25 -> "02.5", 600 -> "60.0".
  std::string digits = std::to_string(t);
  if (digits.size() < 3) digits = std::string(3 - digits.size(), '0') + digits;
  LoopTime->SetText(digits.substr(0, digits.size() - 1) + "." + digits.back());
  LoopDelayMs = static_cast<uint16_t>(t * 100);
}

// The spin handlers work in tenths t = 1 ... 600. They touch neither the
// timer nor the play state: a new pause applies from the next end of a play.
void TJingler::SecsDownClick(TObject*) {
  const unsigned t = LoopDelayMs / 100;
  SetLoopDelayTenths(t > 10 ? t - 10 : 1);
}

void TJingler::SecsUpClick(TObject*) {
  const unsigned t = LoopDelayMs / 100;
  SetLoopDelayTenths(t < 591 ? t + 10 : 600);
}

void TJingler::TenthsDownClick(TObject*) {
  const unsigned t = LoopDelayMs / 100;
  SetLoopDelayTenths(t > 1 ? t - 1 : t);
}

void TJingler::TenthsUpClick(TObject*) {
  const unsigned t = LoopDelayMs / 100;
  SetLoopDelayTenths(t < 600 ? t + 1 : t);
}

void TJingler::WaveDone(TMessage&) {
  // Every notice counts, whichever play it reports. Assigning the interval
  // in force leaves a countdown under way alone; a changed pause restarts it.
  if (TimedLoopOn) {
    LoopTimer->SetInterval(LoopDelayMs);
    WatchProgress();
  }
}

void TJingler::LoopTimerTimer(TObject*) {
  LoopTimer->SetInterval(0);
  MixPump();
  // TimedSlot is checked too: a choice of "--" handled while a press was
  // letting pending messages run can leave the flag set with no slot.
  if (TimedLoopOn && TimedSlot >= 0) {
    MixPlay(&Slots[TimedSlot].Play);
    WatchProgress();
  }
}
