// The main window: eight slot rows (loop box, play button, edit button),
// QUIET!, the timed-loop controls and the menu. Its handlers drive the slot
// table and the mixer session; every handler runs on the UI thread.
//
// The loop boxes' colours are state, not decoration: clBtnFace idle, clGreen
// looping without end, clRed the timed loop running. The playback handlers
// read them back to decide what a press does.
//
// The class is implemented over files by concern: TJinglerLayout (the
// controls), TJinglerMenu (the menu, the safety lock, the dialogs),
// TJinglerSession (start-up, mixer settings, background loads),
// TJinglerPlayback (play buttons, loop boxes, QUIET!, keys),
// TJinglerSlotStates (what each row shows while sounds play and load),
// TJinglerTimedLoop, TJinglerEdit (the slot editor, Clear all),
// TJinglerBoards (boards and drops), TJinglerRemote and TJinglerFades
// (fades, a slot's stop and Esc).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BoardKeeper.h"
#include "BoardTarget.h"
#include "SlotLoads.h"
#include "SlotTable.h"
#include "SlotView.h"
#include "TButton.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TLabel.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TMessage.h"
#include "TSpinButton.h"
#include "TTimer.h"

class TJingler : public TForm, public BoardTarget {
 public:
  TJingler();
  ~TJingler() override;

  TButton* Button0;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TButton* Button4;
  TButton* Button5;
  TButton* Button6;
  TButton* Button7;
  TCheckBox* CheckBox0;
  TCheckBox* CheckBox1;
  TCheckBox* CheckBox2;
  TCheckBox* CheckBox3;
  TCheckBox* CheckBox4;
  TCheckBox* CheckBox5;
  TCheckBox* CheckBox6;
  TCheckBox* CheckBox7;
  TLabel* Label1;
  TLabel* Label2;
  TButton* EdtBtn0;
  TButton* EdtBtn1;
  TButton* EdtBtn2;
  TButton* EdtBtn3;
  TButton* EdtBtn4;
  TButton* EdtBtn5;
  TButton* EdtBtn6;
  TButton* EdtBtn7;
  TLabel* Label3;
  TMainMenu* MainMenu1;
  TMenuItem* Form1;
  TMenuItem* Config1;
  TMenuItem* Default1;
  TMenuItem* Help1;
  TButton* QuBtn;
  TEdit* LoopTime;
  TSpinButton* Secs;
  TSpinButton* Tenths;
  TComboBox* LoopChnl;
  TLabel* Label4;
  TTimer* LoopTimer;
  // Refreshes the play buttons' progress while something sounds, and only
  // then: a play starts it, every slot falling silent stops it.
  TTimer* ProgressTimer;
  TMenuItem* Safety1;
  TMenuItem* Clear1;
  TMenuItem* N1;
  TMenuItem* MixerDat;
  TMenuItem* Exit1;
  TMenuItem* LoadCfg;
  TMenuItem* Save1;
  TMenuItem* MixerCfg;
  TMenuItem* N2;
  TMenuItem* About1;
  TMenuItem* N3;
  TMenuItem* HelpItm;
  // After the other items of "Form": a separator and "Levels…", which
  // the safety lock leaves enabled.
  TMenuItem* N4;
  TMenuItem* Levels1;
  // The band along the window's foot, below QUIET! and the timed loop: shown
  // only while there is no sound output or the safety lock is on, and says
  // which (see WindowCaption::BandText).
  TLabel* StatusBand;

  // The three controls of a slot row, in the order the rows are built.
  enum class RowKind { Play, Loop, Edit };

  // Row i's controls, i = 0 to 7.
  TButton* PlayButton(int i) const;
  TCheckBox* LoopBox(int i) const;
  TButton* EditButton(int i) const;
  // Row i's play button shows `caption` and is enabled exactly when it has one.
  void SetPlayCaption(int i, const std::string& caption) override;

  // Replaces the mixer session (see ConfigureMixerSession) and tells the
  // operator, once the waves have loaded again in the background, which
  // slots' files could not be loaded into the new one.
  void ConfigureMixer(int16_t rate, int16_t channels) override;

  // Shows the caption (see WindowCaption): whether sound goes out ("Jingler
  // - no sound output" while the mixer has no device; a box would block the
  // digit keys mid-show), the board's name after "Jingler - " once one is
  // loaded or saved, and " - locked" under the safety lock. Called whenever
  // one of those may have changed.
  void ShowSoundOutput() override;

  // Entry points for commands from outside the window. Each does exactly
  // what its key or click does, refusals included. UI thread.
  // Digit key i + 1 (i = 0 to 7): plays slot i, also while its button is
  // disabled.
  void PressSlotKey(int i);
  // The Ctrl key: QUIET!.
  void PressQuietKey();
  // Esc: "Fade all" over its time; a second Esc while that fade runs is
  // QUIET!, at once.
  void PressEscapeKey();
  // Slot i's Fade and Stop (the Levels window, remote commands): slot i's
  // channel fades out over the slot's fade time, or is cut alone. Either
  // ends what the loop box shows of the slot as QUIET! does, the timed loop
  // included when it is slot i's. Nothing when slot i does not sound.
  void FadeSlotOut(int i);
  void StopSlotAlone(int i);
  // "Fade all": every channel fades out over the "Fade all" time, and the
  // loop boxes and the timed loop end as QUIET! ends them.
  void FadeAllOut();
  // A click on loop box i that leaves it checked as `checked`; nothing when
  // it already is. False, and nothing done, where the click is refused: the
  // box is disabled (the safety lock).
  bool ClickLoopBoxTo(int i, bool checked);
  bool SafetyLocked() const { return Safety1->Checked(); }
  // Slot i as the window shows it now.
  SlotView CurrentView(int i) const { return ViewOf(i, SlotProgress::Read()[i]); }

  // Config. -> Load and Save, and boards from the command line or a drop.
  std::unique_ptr<BoardKeeper> Boards;
  // A board from outside the menu (the command line, a drop): loaded as
  // Config. -> Load does, or refused with a beep under the safety lock.
  void OpenBoard(const std::string& path) override;
  // Loads slot i's new path in the background; the operator hears of a
  // failure once it has ended.
  void LoadSlotWave(int i);
  // Slot i takes `path` (empty: no wave): a load of the slot under way is
  // cancelled and the previous wave freed before the new one loads.
  void ReplaceSlotWave(int i, const std::string& path) override;
  void OfferSlotWave(int i, const std::string& path, const std::string& caption) override;
  // Marks the start of loads, for the loading look.
  void LoadsBegan(const std::vector<int>& slots) override;
  // Boards and drops reach the window through these (see BoardTarget).
  TForm& Window() override { return *this; }
  std::string SlotCaption(int i) const override { return PlayButton(i)->Caption(); }
  bool SlotLoops(int i) const override { return LoopBox(i)->Checked(); }
  // The loop box's routine: checks or unchecks box i and applies that to
  // slot i as CheckBox0Click does.
  void SetSlotLoop(int i, bool loops) override;
  // The timed-loop box's routine: shows `slot` (-1: none) in LoopChnl and
  // applies the choice as LoopChnlChange does.
  void ChooseTimedSlot(int16_t slot) override;
  // Files dropped on the window: a board loads as OpenBoard does; sound
  // files on a play button fill that slot and the ones after it. Refused
  // with a beep under the safety lock, or anywhere else on the window.
  void FilesDropped(TControl* Sender, const std::vector<std::string>& Paths);
  // Files dragged onto the window: refused there, with a beep, under the
  // safety lock, so the pointer shows it before anything is dropped.
  bool FilesDragged();
  // The pause text "00.1" ... "60.0" and LoopDelayMs, from t tenths.
  void SetLoopDelayTenths(unsigned t) override;
  // Every row's progress bar, tooltip and accessible texts, as the slot
  // table and the mixer's channels now stand. True when a slot sounds.
  bool ShowSlotStates() override;

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);
  void FormKeyDown(TObject* Sender, TKey& Key, TShiftState Shift);
  // Closing is refused while the safety lock is on.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void Safety1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);

  void Button0Click(TObject* Sender);
  void CheckBox0Click(TObject* Sender);
  void QuBtnClick(TObject* Sender);

  void LoopChnlChange(TObject* Sender);
  void SecsDownClick(TObject* Sender);
  void SecsUpClick(TObject* Sender);
  void TenthsDownClick(TObject* Sender);
  void TenthsUpClick(TObject* Sender);
  void WaveDone(TMessage& Message);
  void LoopTimerTimer(TObject* Sender);
  void ProgressTimerTimer(TObject* Sender);

  void EdtBtn0Click(TObject* Sender);
  void Clear1Click(TObject* Sender);
  // Clear all after its confirmation: QUIET!, every wave freed, the slots,
  // play buttons, loop boxes and timed-loop controls as at start-up.
  void ClearAllSlots() override;
  void LoadCfgClick(TObject* Sender);
  void Save1Click(TObject* Sender);
  void MixerCfgClick(TObject* Sender);
  void MixerDatClick(TObject* Sender);
  void About1Click(TObject* Sender);
  void HelpItmClick(TObject* Sender);
  void Levels1Click(TObject* Sender);

 private:
  // The row control's slot (its tag), or -1 for a sender that is none.
  static int SlotOf(TObject* sender);

  // The form's controls, from the top: the column headings, the eight slot
  // rows, then QUIET! and the timed loop's controls beside it; the timers.
  void BuildHeadings();
  void BuildSlotRows();
  void BuildQuietButton();
  void BuildTimedLoop();
  void BuildTimers();
  void BuildStatusBand();
  // Row k's control of one kind with what only that kind has (caption,
  // handler, start state, accessible texts), stored in its field; the row
  // rule's place, tag, help and tab order are BuildSlotRows'.
  TControl* MakeRowControl(RowKind kind, int k);
  void BuildMenu();
  // Loop box i's check, as it now stands, applied to slot i: the loop box
  // handler's work.
  void ApplyLoopBox(int i);
  // After slot i's wave was loaded anew (a new session's reload, a dropped
  // file that landed), which cut what the slot sounded: a slot that was
  // looping plays on, the timed loop goes on, and a slot left without a
  // wave shows idle.
  void ResumeAfterLoad(const SlotLoadEnd& end);
  // MixPump, then at once MixPlay of slot i's record.
  void PlaySlot(int i);
  // Runs the progress display after a play was asked for.
  void WatchProgress();
  // Slot i as the window shows it, given what the mixer publishes of it.
  SlotView ViewOf(int i, const SlotProgress& progress) const;

  // Slot i's loading look beyond its texts and grey caption (SlotView's
  // Loading state): a progress bar once the load has taken half a second.
  // True while it loads.
  bool ShowLoading(int i);
  // Shows the boxes for loads that failed, from the message loop: a load's
  // end is told inside other calls, where no modal run may start.
  void ShowLoadFailures(TMessage& Message);

  // Slot i no longer loops in the window: its box idle, and the timed loop
  // stopped when it is slot i's. For what ends a slot's sound short of
  // QUIET!.
  void EndSlotLoop(int i);

  int idleTicks_ = 0;  // progress refreshes in a row that found all silent
  // Until when the last "Fade all" runs; a second Esc before then is QUIET!.
  std::chrono::steady_clock::time_point fadeAllEnds_{};
  std::array<std::chrono::steady_clock::time_point, SlotCount> loadBegan_{};
  std::vector<WaveLoadFailure> editFailures_;    // one box each
  std::vector<WaveLoadFailure> dropFailures_;    // one box each
  std::vector<WaveLoadFailure> reloadFailures_;  // one box for the reload
  bool reloadEnded_ = false;                     // the reload's box is due
};

extern TJingler* Jingler;

// The About box, created by start-up after the main window.
extern TForm* AboutBox;
// The Levels window (TLevels), created by start-up after the main window.
extern TForm* LevelsWindow;
