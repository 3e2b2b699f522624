// The Levels window: a fader, a level in dB and a peak meter for each of
// the eight slots and for the master, each slot's fade-out time with its
// Fade and Stop buttons, "Fade all" with its own time, and the master
// limiter. A normal top-level window beside the main window, usable under
// the safety lock: riding levels is part of playing a show.
//
// It keeps nothing of its own: every figure it shows is the slot table's
// neighbour's (SlotLevels), which boards save and remote commands change,
// and it follows every change made there. Its buttons act through the main
// window (TJingler's FadeSlotOut, StopSlotAlone, FadeAllOut), which ends
// the loop boxes and the timed loop for them.
//
// Keys: the digits, Ctrl and Esc act as in the main window; the faders
// take the arrow keys (1 dB) and Page Up and Page Down (6 dB).
//
// The meters are fed by a timer at about 30 frames a second that runs only
// while the window shows and something sounds or a meter still shows a
// peak: a play asked for starts it, and it stops itself once every meter
// has fallen to nothing. All routines: UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "SlotTable.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TFader.h"
#include "TForm.h"
#include "TLabel.h"
#include "TPeakMeter.h"
#include "TSpinButton.h"
#include "TTimer.h"

// One column of the window: a slot's, or the master's (Index SlotCount),
// whose Fade is "Fade all" and which has no Stop.
struct LevelColumn {
  TLabel* Caption = nullptr;
  TLabel* Value = nullptr;  // "-12.0 dB", "off"
  TFader* Fader = nullptr;
  TPeakMeter* Meter = nullptr;
  TEdit* FadeTime = nullptr;  // "2.0 s", read only: the spin sets it
  TSpinButton* FadeSpin = nullptr;
  TButton* Fade = nullptr;
  TButton* Stop = nullptr;
  TButton* Pfl = nullptr;  // slots only: pre-listen on the cue output
};

class TLevels : public TForm {
 public:
  TLevels();
  ~TLevels() override;

  std::array<LevelColumn, SlotCount + 1> Columns;
  TCheckBox* Limiter;
  TTimer* MeterTimer;
  // Below the columns (TLevelsOutputs.cpp): the output devices, a line
  // that says what is amiss with them, and the PFL buttons' timer, which
  // runs only while a PFL plays.
  TComboBox* Output;
  TComboBox* CueOutput;
  TLabel* OutputStatus;
  TTimer* PflTimer;

  LevelColumn& Master() { return Columns[SlotCount]; }

  // The fader's scale: tenths of a dB from FaderOff (off) to +12 dB.
  static constexpr int FaderOff = -610;
  static constexpr int FaderTop = 120;
  static int FaderPositionOf(float db);
  static float DbOfFaderPosition(int position);
  // "-12.0 dB", "+6.0 dB", "0.0 dB", "off".
  static std::string LevelText(float db);
  // "2.0 s"
  static std::string FadeTimeText(uint32_t ms);
  // The spin's steps: 0.1 s up to 3 s, 0.5 s up to 10 s, then 1 s.
  static uint32_t FadeTimeUp(uint32_t ms);
  static uint32_t FadeTimeDown(uint32_t ms);

  // Every column as the levels and the main window's captions now stand.
  void ShowLevels();
  // Starts the meters if the window shows (a play was asked for).
  void WatchMeters();

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  void FaderChange(TObject* Sender);
  void FadeUpClick(TObject* Sender);
  void FadeDownClick(TObject* Sender);
  void FadeClick(TObject* Sender);
  void StopClick(TObject* Sender);
  void LimiterClick(TObject* Sender);
  void MeterTimerTimer(TObject* Sender);
  void OutputChange(TObject* Sender);
  void CueOutputChange(TObject* Sender);
  void PflClick(TObject* Sender);
  void PflTimerTimer(TObject* Sender);

  // The device lists, the choices and the status line as they stand now;
  // for every change of the devices or of the choices.
  void ShowOutputs();
  // Each PFL button as the cue stands now.
  void ShowPfl();

 private:
  void BuildColumn(int k);
  void BuildMasterExtras();
  void BuildOutputs();
  void ShowDeviceLists();
  void ShowStatusLine();
  // Column k's caption: the slot's as its play button shows it.
  void ShowCaption(int k);
  // Column k's fade time (the master's: "Fade all"'s) moved by `step`.
  static void StepFadeTime(int k, uint32_t (*step)(uint32_t));
  // Feeds every meter the last block's peaks; false once all show nothing.
  bool ShowMeters();
  // The column a control belongs to (its tag), or -1.
  static int ColumnOf(TObject* sender);

  // The stable names behind the items of Output and of CueOutput (the cue's
  // first item, "None", has none).
  std::vector<std::string> outputNames_;
  std::vector<std::string> cueNames_;
  uint32_t devicesShown_ = UINT32_MAX;
  std::string choicesShown_;
};

extern TLevels* Levels;
