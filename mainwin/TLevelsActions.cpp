// What the Levels window's faders, buttons, keys and meters do.
#include "TLevels.h"

#include "SlotLevels.h"
#include "TJingler.h"

namespace {
// About 30 frames a second.
constexpr uint32_t MeterIntervalMs = 33;
}  // namespace

int TLevels::ColumnOf(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  if (component == nullptr) return -1;
  const int k = component->Tag();
  return (k >= 0 && k <= SlotCount) ? k : -1;
}

void TLevels::FormShow(TObject*) {
  ShowLevels();
  WatchMeters();
}

void TLevels::FormClose(TObject*, TCloseAction&) { MeterTimer->SetInterval(0); }

void TLevels::FormKeyDown(TObject*, TKey& Key, TShiftState) {
  // As in the main window: the shift state is not looked at, and the key
  // goes on to the focused control (a fader ignores digits and Ctrl).
  if (Jingler == nullptr) return;
  if (Key >= VK_0 + 1 && Key <= VK_0 + SlotCount) {
    Jingler->PressSlotKey(Key - (VK_0 + 1));
  } else if (Key == VK_CONTROL) {
    Jingler->PressQuietKey();
  } else if (Key == VK_ESCAPE) {
    Jingler->PressEscapeKey();
  }
}

void TLevels::FaderChange(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k < 0) return;
  const float db = DbOfFaderPosition(Columns[k].Fader->Position());
  if (k == SlotCount) {
    SetMasterLevel(db);
  } else {
    SetSlotLevel(k, db);
  }
}

void TLevels::FadeUpClick(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k == SlotCount) {
    SetFadeAllMs(FadeTimeUp(FadeAllMs()));
  } else if (k >= 0) {
    SetSlotFadeMs(k, FadeTimeUp(SlotFadeMs(k)));
  }
}

void TLevels::FadeDownClick(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k == SlotCount) {
    SetFadeAllMs(FadeTimeDown(FadeAllMs()));
  } else if (k >= 0) {
    SetSlotFadeMs(k, FadeTimeDown(SlotFadeMs(k)));
  }
}

void TLevels::FadeClick(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k < 0 || Jingler == nullptr) return;
  if (k == SlotCount) {
    Jingler->FadeAllOut();
  } else {
    Jingler->FadeSlotOut(k);
  }
}

void TLevels::StopClick(TObject* Sender) {
  const int k = ColumnOf(Sender);
  if (k >= 0 && k < SlotCount && Jingler != nullptr) Jingler->StopSlotAlone(k);
}

void TLevels::LimiterClick(TObject*) {
  if (Limiter->Checked() != LimiterOn()) SetLimiterOn(Limiter->Checked());
}

void TLevels::WatchMeters() {
  if (Visible()) MeterTimer->SetInterval(MeterIntervalMs);
}

void TLevels::MeterTimerTimer(TObject*) {
  if (!ShowMeters() || !Visible()) MeterTimer->SetInterval(0);
}

bool TLevels::ShowMeters() {
  MixMeters meters{};
  if (!ReadLevelMeters(&meters)) meters = MixMeters{};
  // The mixer measures only while the meters are read: the first read after
  // a pause finds nothing yet, so what sounds keeps the timer on too.
  bool shown = false;
  for (int k = 0; k <= SlotCount; ++k) {
    float peak = meters.Master;
    if (k < SlotCount) {
      const bool sounding = SlotSounding(k);
      peak = sounding ? meters.Channel[Slots[k].Play.Channel] : 0.0f;
      shown = shown || sounding;
    }
    TPeakMeter* meter = Columns[k].Meter;
    meter->SetPeak(peak);
    shown = shown || meter->Peak() > 0 || meter->HeldPeak() > 0;
  }
  return shown;
}
