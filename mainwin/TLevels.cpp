// The Levels window's controls and what they show.
#include "TLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "OutputChoice.h"
#include "SlotLevels.h"
#include "SlotWatch.h"
#include "TJingler.h"

// Builds one column of controls per slot plus one for the master, wires them to handlers, and
// fills them from the level store. Data runs in a circle: a handler finds its column by the
// control's tag and writes to the store, and the watch callbacks set in the constructor bring
// changes back through ShowLevels, ShowCaption and ShowOutputs. The controls must therefore exist
// before the watches are set and the first show runs. The static conversions between decibels,
// fader positions, fade times and text touch no window state.
TLevels* Levels = nullptr;

namespace {

constexpr int HelpLevelsWindow = 21;

// Design pixels: nine columns side by side, the master last.
constexpr int ColumnLeft = 8;
// The distance from one column to the next, so controls 56 wide leave a gap of 6.
// TLevelsOutputs.cpp places the PFL buttons with its own copies of this and ColumnLeft; the two
// pairs must agree or the buttons shift from under their columns.
constexpr int ColumnWidth = 62;
constexpr int ControlWidth = 56;  // of a column's labels and buttons
constexpr int CaptionY = 8;
constexpr int ValueY = 26;
constexpr int FaderY = 46;
constexpr int FaderHeight = 200;
constexpr int TimeY = 254;
constexpr int FadeY = 282;
constexpr int StopY = 311;
// The height before the outputs are added: StopY 311, the button's 25 and a margin of 8.
// BuildOutputs measures from it and then makes the window taller.
constexpr int WindowHeight = 344;

int ColumnX(int k) { return ColumnLeft + k * ColumnWidth; }

// Slots count from 0 in the code and from 1 on screen: 0 gives "Slot 1", and SlotCount itself
// gives "Master".
std::string SlotName(int k) { return k == SlotCount ? "Master" : "Slot " + std::to_string(k + 1); }

}  // namespace

int TLevels::FaderPositionOf(float db) {
  // Written as a negated comparison so that NaN, which fails every comparison, also lands on off.
  if (!(db >= MixLevelMin)) return FaderOff;
  // Rounds to the nearest tenth: -12.04 dB becomes position -120. A level above MixLevelMax is
  // held there.
  return static_cast<int>(std::lround(std::fmin(db, MixLevelMax) * 10.0f));
}

float TLevels::DbOfFaderPosition(int position) {
  // Positions below the lowest level all mean off, not a very low level; above that, 25 gives 2.5
  // dB.
  return position < MixLevelMin * 10 ? MixLevelOff : static_cast<float>(position) / 10.0f;
}

std::string TLevels::LevelText(float db) {
  if (!(db >= MixLevelMin)) return "off";
  char text[16];
  // No "-0.0": a level that rounds to zero is shown as 0.0.
  const float shown = std::fabs(db) < 0.05f ? 0.0f : db;
  std::snprintf(text, sizeof text, shown > 0 ? "+%.1f dB" : "%.1f dB", static_cast<double>(shown));
  return text;
}

std::string TLevels::FadeTimeText(uint32_t ms) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
  return text;
}

uint32_t TLevels::FadeTimeUp(uint32_t ms) {
  // The limits are exclusive here and inclusive in FadeTimeDown, so a step up from a limit is
  // undone by a step down: 3000 goes to 3500 and back to 3000, while 3000 down gives 2900.
  const uint32_t step = ms < 3000 ? 100 : ms < 10000 ? 500 : 1000;
  return std::min(ms + step, FadeMaxMs);
}

uint32_t TLevels::FadeTimeDown(uint32_t ms) {
  const uint32_t step = ms <= 3000 ? 100 : ms <= 10000 ? 500 : 1000;
  // Compared before subtracting, because the times are unsigned and a difference below zero would
  // wrap to a huge value.
  return ms <= FadeMinMs + step ? FadeMinMs : ms - step;
}

TLevels::TLevels() {
  SetName("Levels");
  SetCaption("Levels");
  // Must come before BuildOutputs, which reads the client size to place its rows.
  SetClientSize(ColumnX(SlotCount) + ControlWidth + ColumnLeft, WindowHeight);
  SetPosition(TPosition::poDesigned);
  SetDesignPosition(450, 108);
  SetColor(clWindow);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetFont(TFont{"System", -13, false, clWindowText});
  SetHelpContext(HelpLevelsWindow);
  // The form sees keys before the focused control does, so FormKeyDown works wherever the focus
  // is.
  SetKeyPreview(true);

  for (int k = 0; k <= SlotCount; ++k) BuildColumn(k);
  BuildMasterExtras();
  BuildOutputs();
  MeterTimer = new TTimer(this);
  MeterTimer->SetName("MeterTimer");
  // Interval 0 keeps the timer stopped until WatchMeters starts it.
  MeterTimer->SetInterval(0);
  MeterTimer->OnTimer = [this](TObject* s) { MeterTimerTimer(s); };

  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  // From here on callbacks may reach this window, and they use the columns, the limiter and the
  // meter timer without null checks.
  WatchLevels([this] { ShowLevels(); });
  WatchPlays([this] { WatchMeters(); });
  WatchCaptions([this](int slot) { ShowCaption(slot); });
  WatchOutputChoices([this] { ShowOutputs(); });
  ShowLevels();
  ShowOutputs();
}

TLevels::~TLevels() {
  // The callbacks hold this object's pointer, so they are withdrawn before it goes; a later change
  // would otherwise call into a destroyed window.
  WatchLevels(nullptr);
  WatchPlays(nullptr);
  WatchCaptions(nullptr);
  WatchOutputChoices(nullptr);
  if (Levels == this) Levels = nullptr;
}

void TLevels::BuildColumn(int k) {
  LevelColumn& c = Columns[k];
  const int x = ColumnX(k);
  const std::string name = SlotName(k);
  const std::string suffix = std::to_string(k);

  c.Caption = new TLabel(this);
  c.Caption->SetName("Caption" + suffix);
  c.Caption->SetAutoSize(false);
  c.Caption->SetBounds(x, CaptionY, ControlWidth, 16);
  c.Caption->SetAlignment(TAlignment::taCenter);

  c.Value = new TLabel(this);
  c.Value->SetName("Value" + suffix);
  c.Value->SetAutoSize(false);
  c.Value->SetBounds(x, ValueY, ControlWidth, 16);
  c.Value->SetAlignment(TAlignment::taCenter);

  c.Fader = new TFader(this);
  c.Fader->SetName("Fader" + suffix);
  // ColumnOf reads this tag back, which lets all columns share one handler per kind of control.
  c.Fader->SetTag(k);
  c.Fader->SetBounds(x + 4, FaderY, 30, FaderHeight);
  c.Fader->SetRange(FaderOff, FaderTop);
  c.Fader->SetLineSize(10);
  c.Fader->SetPageSize(60);
  // Three tab places per column, so Tab goes fader, Fade, Stop, then the next column: slot index 2
  // takes 6, 7 and 8.
  c.Fader->SetTabOrder(k * 3);
  c.Fader->SetAccessibleName(name + " level");
  c.Fader->SetHint(name + " level: arrows 1 dB, Page Up and Page Down 6 dB");
  c.Fader->OnChange = [this](TObject* s) { FaderChange(s); };

  c.Meter = new TPeakMeter(this);
  c.Meter->SetName("Meter" + suffix);
  c.Meter->SetBounds(x + 38, FaderY + 4, 12, FaderHeight - 8);
  c.Meter->SetAccessibleName(name + " meter");
  c.Meter->SetHint("Peak, held for a moment; the red lamp: it reached full scale (click to reset)");

  c.FadeTime = new TEdit(this);
  c.FadeTime->SetName("FadeTime" + suffix);
  c.FadeTime->SetBounds(x, TimeY, 39, 22);
  c.FadeTime->SetReadOnly(true);
  c.FadeTime->SetTabOrder(-1);
  c.FadeTime->SetAccessibleName(name + (k == SlotCount ? " fade all time" : " fade time"));
  c.FadeTime->SetAccessibleDescription(
      (k == SlotCount ? std::string("The time of Fade all") : "The fade-out time of " + name) +
      "; the arrows beside it change it");

  c.FadeSpin = new TSpinButton(this);
  c.FadeSpin->SetName("FadeSpin" + suffix);
  c.FadeSpin->SetTag(k);
  c.FadeSpin->SetBounds(x + 39, TimeY, 17, 22);
  c.FadeSpin->SetAccessibleName(c.FadeTime->AccessibleName());
  c.FadeSpin->SetAccessibleDescription(c.FadeTime->AccessibleDescription());
  c.FadeSpin->OnUpClick = [this](TObject* s) { FadeUpClick(s); };
  c.FadeSpin->OnDownClick = [this](TObject* s) { FadeDownClick(s); };

  c.Fade = new TButton(this);
  c.Fade->SetName("Fade" + suffix);
  c.Fade->SetTag(k);
  c.Fade->SetBounds(x, FadeY, ControlWidth, 25);
  c.Fade->SetTabOrder(k * 3 + 1);
  c.Fade->OnClick = [this](TObject* s) { FadeClick(s); };
  if (k == SlotCount) {
    c.Fade->SetCaption("Fade all");
    c.Fade->SetAccessibleName("Fade all");
    c.Fade->SetAccessibleDescription(
        "Fades everything out over its time; Esc presses it, Esc again silences at once");
    c.Fade->SetHint("Fade everything out over this time (Esc; Esc again: QUIET!)");
    // The master's column ends here and its Stop stays null, so code that walks all columns must
    // not use Stop for the last one.
    return;
  }
  c.Fade->SetCaption("Fade");
  c.Fade->SetAccessibleName(name + " fade");
  c.Fade->SetAccessibleDescription("Fades " + name + " out over its fade-out time");
  c.Fade->SetHint("Fade " + name + " out over its time");

  c.Stop = new TButton(this);
  c.Stop->SetName("Stop" + suffix);
  c.Stop->SetTag(k);
  c.Stop->SetBounds(x, StopY, ControlWidth, 25);
  c.Stop->SetCaption("Stop");
  c.Stop->SetTabOrder(k * 3 + 2);
  c.Stop->SetAccessibleName(name + " stop");
  c.Stop->SetAccessibleDescription("Stops " + name + " alone; the other slots play on");
  c.Stop->SetHint("Stop " + name + " alone");
  c.Stop->OnClick = [this](TObject* s) { StopClick(s); };
}

void TLevels::BuildMasterExtras() {
  Limiter = new TCheckBox(this);
  Limiter->SetName("Limiter");
  // Takes the place of the Stop button the master's column lacks, and its tab place as well.
  Limiter->SetBounds(ColumnX(SlotCount), StopY, 60, 25);
  Limiter->SetCaption("Limiter");
  Limiter->SetTabOrder(SlotCount * 3 + 2);
  Limiter->SetAccessibleName("Master limiter");
  Limiter->SetAccessibleDescription("Checked, the mix is kept under -1 dBFS instead of clipping");
  Limiter->SetHint("Keeps the mix under -1 dBFS instead of clipping");
  Limiter->OnClick = [this](TObject* s) { LimiterClick(s); };
}

void TLevels::ShowCaption(int k) {
  // The master is turned away along with bad indexes, since it has no slot caption to ask for.
  if (k < 0 || k >= SlotCount) return;
  const std::string caption = Jingler ? Jingler->SlotCaption(k) : std::string();
  // An empty caption, or no main window yet, falls back to the slot's number.
  Columns[k].Caption->SetCaption(caption.empty() ? SlotName(k) : caption);
  Columns[k].Fader->SetAccessibleName(SlotName(k) + " level" +
                                      (caption.empty() ? "" : ": " + caption));
}

void TLevels::ShowLevels() {
  for (int k = 0; k <= SlotCount; ++k) {
    LevelColumn& c = Columns[k];
    const bool master = k == SlotCount;
    const float db = master ? MasterLevel() : SlotLevel(k);
    c.Fader->SetPosition(FaderPositionOf(db));
    c.Value->SetCaption(LevelText(db));
    c.Fader->SetAccessibleDescription(LevelText(db) +
                                      "; the arrows move it 1 dB, Page Up and Page Down 6 dB");
    c.FadeTime->SetText(FadeTimeText(master ? FadeAllMs() : SlotFadeMs(k)));
    if (master) {
      c.Caption->SetCaption("Master");
    } else {
      ShowCaption(k);
    }
  }
  // LimiterClick makes the same comparison, so a click raised by this update would find both sides
  // equal and set nothing.
  if (Limiter->Checked() != LimiterOn()) Limiter->SetChecked(LimiterOn());
}
