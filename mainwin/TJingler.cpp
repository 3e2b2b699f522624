#include "TJingler.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "BoardFile.h"
#include "MixerSession.h"
#include "SlotDrop.h"
#include "SlotProgress.h"
#include "SlotTable.h"
#include "SlotView.h"
#include "WindowCaption.h"
#include "TApplication.h"
#include "TFileDrop.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TMixerSet.h"
#include "TMixerVrs.h"
#include "WaveLoadMessage.h"
#include "mixer.h"

TJingler* Jingler = nullptr;
TForm* AboutBox = nullptr;

namespace {

// Help contexts of the main window's controls and menus.
constexpr int HelpMainWindow = 2;
constexpr int HelpPlayButtons = 3;
constexpr int HelpLoopBoxes = 4;
constexpr int HelpTimedLoop = 5;
constexpr int HelpFormMenu = 13;
constexpr int HelpConfigMenu = 14;
constexpr int HelpDefaultMenu = 15;
constexpr int HelpHelpMenu = 16;

// The timed-loop box's texts are judged by where they first occur here:
// position 1..8 chooses slots 0..7, 9 and 10 choose none.
constexpr const char* TimedSlotChoices = "12345678--";

// What the slot editor shows for a slot with no caption.
constexpr const char* NoCaptionMark = "            ";

// The note shown in the window, for a while, when the lock refused a close.
constexpr const char* RefusedCloseNote = "Locked: Form > Safety unlocks closing";
constexpr int NoteShownMs = 3000;

// Progress refreshes: 34 ms keeps them under 30 a second.
constexpr uint32_t ProgressIntervalMs = 34;
// A play sounds from the next buffer the renderer mixes, which may be a
// device period or more away; the refresh goes on this many ticks (about
// half a second) of silence before it stops, so a fresh play is not missed.
constexpr int IdleTicksBeforeStop = 15;

// A load shows its progress once it has taken this long; a shorter one
// would only flash a bar.
constexpr std::chrono::milliseconds LoadProgressAfter{500};
// Posted to the main window when a failed load is to be told.
constexpr uint16_t LoadFailedMessage = 0x3BE;

// The row rule: row k's three controls stand on top 16 + 24k, 25 pixels
// high on a 24-pixel pitch, so neighbours overlap by one pixel. Each is named
// after its column with the digit k, tagged k and has tab order base + k.
constexpr int RowHeight = 25;
constexpr int RowTop(int k) { return 16 + 24 * k; }

struct RowColumn {
  TJingler::RowKind kind;
  const char* name;
  int left;
  int width;
  int tabBase;
  int helpContext;
};

constexpr RowColumn RowColumns[] = {
    {TJingler::RowKind::Play, "Button", 48, 153, 0, HelpPlayButtons},
    {TJingler::RowKind::Loop, "CheckBox", 8, 33, 8, HelpLoopBoxes},
    {TJingler::RowKind::Edit, "EdtBtn", 208, 25, 16, HelpMainWindow},
};

// Each column's fields, row 0 first.
constexpr TButton* TJingler::*RowPlayButtons[SlotCount] = {
    &TJingler::Button0, &TJingler::Button1, &TJingler::Button2, &TJingler::Button3,
    &TJingler::Button4, &TJingler::Button5, &TJingler::Button6, &TJingler::Button7};
constexpr TCheckBox* TJingler::*RowLoopBoxes[SlotCount] = {
    &TJingler::CheckBox0, &TJingler::CheckBox1, &TJingler::CheckBox2, &TJingler::CheckBox3,
    &TJingler::CheckBox4, &TJingler::CheckBox5, &TJingler::CheckBox6, &TJingler::CheckBox7};
constexpr TButton* TJingler::*RowEditButtons[SlotCount] = {
    &TJingler::EdtBtn0, &TJingler::EdtBtn1, &TJingler::EdtBtn2, &TJingler::EdtBtn3,
    &TJingler::EdtBtn4, &TJingler::EdtBtn5, &TJingler::EdtBtn6, &TJingler::EdtBtn7};

// The slot a row control stands for, or -1 for a sender that is none.
int SlotOf(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  if (component == nullptr) return -1;
  const int i = component->Tag();
  return (i >= 0 && i < SlotCount) ? i : -1;
}

TMenuItem* MenuItem(const char* name, const std::string& caption, int helpContext) {
  auto* item = new TMenuItem();
  item->SetName(name);
  item->SetCaption(caption);
  item->SetHelpContext(helpContext);
  return item;
}

}  // namespace

TJingler::TJingler() {
  SetName("Jingler");
  SetCaption("Jingler");
  SetDesignPosition(201, 108);
  SetPosition(TPosition::poDesigned);
  SetClientSize(241, 265);
  SetColor(clWindow);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(biMinimize);
  SetFont(TFont{"System", -13, false, clWindowText});
  SetHelpContext(HelpMainWindow);
  BuildLayout();
  BuildMenu();
  Boards = std::make_unique<BoardKeeper>(*this);
  AcceptFileDrops(this, [this](TControl* s, const std::vector<std::string>& paths) { FilesDropped(s, paths); });

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
}

TJingler::~TJingler() {
  if (Jingler == this) Jingler = nullptr;
}

void TJingler::BuildLayout() {
  for (const RowColumn& column : RowColumns) {
    for (int k = 0; k < SlotCount; ++k) {
      TControl* control = MakeRowControl(column.kind, k);
      control->SetName(column.name + std::to_string(k));
      control->SetBounds(column.left, RowTop(k), column.width, RowHeight);
      control->SetTag(k);
      control->SetHelpContext(column.helpContext);
      control->SetTabOrder(column.tabBase + k);
    }
  }

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetAutoSize(false);
  Label1->SetBounds(8, 0, 32, 16);
  Label1->SetCaption("Loop");

  Label2 = new TLabel(this);
  Label2->SetName("Label2");
  Label2->SetBounds(88, 0, 74, 16);
  Label2->SetCaption("Play Sound");

  Label3 = new TLabel(this);
  Label3->SetName("Label3");
  Label3->SetBounds(208, 0, 25, 16);
  Label3->SetCaption("Edit");

  QuBtn = new TButton(this);
  QuBtn->SetName("QuBtn");
  QuBtn->SetBounds(8, 216, 97, 41);
  QuBtn->SetCaption("QUIET!");
  QuBtn->SetHelpContext(HelpMainWindow);
  QuBtn->SetTabOrder(24);
  QuBtn->OnClick = [this](TObject* s) { QuBtnClick(s); };

  LoopTime = new TEdit(this);
  LoopTime->SetName("LoopTime");
  LoopTime->SetBounds(176, 216, 41, 24);
  LoopTime->SetText("00.1");
  LoopTime->SetReadOnly(true);
  LoopTime->SetMaxLength(4);
  LoopTime->SetAutoSelect(false);
  LoopTime->SetHelpContext(HelpTimedLoop);
  LoopTime->SetTabOrder(25);

  Secs = new TSpinButton(this);
  Secs->SetName("Secs");
  Secs->SetBounds(160, 216, 17, 25);
  Secs->SetHelpContext(HelpTimedLoop);
  Secs->SetTabOrder(26);
  Secs->OnUpClick = [this](TObject* s) { SecsUpClick(s); };
  Secs->OnDownClick = [this](TObject* s) { SecsDownClick(s); };

  Tenths = new TSpinButton(this);
  Tenths->SetName("Tenths");
  Tenths->SetBounds(216, 216, 17, 25);
  Tenths->SetHelpContext(HelpTimedLoop);
  Tenths->SetTabOrder(27);
  Tenths->OnUpClick = [this](TObject* s) { TenthsUpClick(s); };
  Tenths->OnDownClick = [this](TObject* s) { TenthsDownClick(s); };

  LoopChnl = new TComboBox(this);
  LoopChnl->SetName("LoopChnl");
  LoopChnl->SetBounds(112, 216, 41, 24);
  LoopChnl->SetItems({"1", "2", "3", "4", "5", "6", "7", "8", "--"});
  LoopChnl->SetText(NoTimedSlotText);
  LoopChnl->SetMaxLength(2);
  LoopChnl->SetItemHeight(16);
  LoopChnl->SetHelpContext(HelpTimedLoop);
  LoopChnl->SetTabOrder(28);
  LoopChnl->OnChange = [this](TObject* s) { LoopChnlChange(s); };

  Label4 = new TLabel(this);
  Label4->SetName("Label4");
  Label4->SetBounds(112, 240, 115, 16);
  Label4->SetCaption("Timed Loop (sec.)");

  // One-shot in use: WaveDone starts a countdown, the tick handler stops it.
  LoopTimer = new TTimer(this);
  LoopTimer->SetName("LoopTimer");
  LoopTimer->SetInterval(0);
  LoopTimer->OnTimer = [this](TObject* s) { LoopTimerTimer(s); };

  ProgressTimer = new TTimer(this);
  ProgressTimer->SetName("ProgressTimer");
  ProgressTimer->SetInterval(0);
  ProgressTimer->OnTimer = [this](TObject* s) { ProgressTimerTimer(s); };

  // Tooltips where the control has no caption or its use is not plain.
  QuBtn->SetHint("Silence everything (Ctrl)");
  LoopChnl->SetHint("The slot played again after each pause (-- for none)");
  LoopTime->SetHint("The pause between passes of the timed loop, in seconds");
  Secs->SetHint("Pause: a whole second more or less");
  Tenths->SetHint("Pause: a tenth of a second more or less");
  QuBtn->SetAccessibleDescription("Stops every sound at once; the Ctrl key presses it");
  LoopChnl->SetAccessibleName("Timed loop slot");
  LoopChnl->SetAccessibleDescription("The slot that plays again after each pause; -- for none");
  LoopTime->SetAccessibleName("Timed loop pause in seconds");
  LoopTime->SetAccessibleDescription("The pause between passes of the timed loop");
  Secs->SetAccessibleName("Timed loop pause, whole seconds");
  Secs->SetAccessibleDescription("Up and down change the pause by one second");
  Tenths->SetAccessibleName("Timed loop pause, tenths");
  Tenths->SetAccessibleDescription("Up and down change the pause by a tenth of a second");
  ShowSlotStates();
}

TControl* TJingler::MakeRowControl(RowKind kind, int k) {
  const std::string slot = "Slot " + std::to_string(k + 1);
  switch (kind) {
    case RowKind::Play: {
      auto* play = new TButton(this);
      play->SetEnabled(false);
      play->OnClick = [this](TObject* s) { Button0Click(s); };
      this->*RowPlayButtons[k] = play;
      return play;
    }
    case RowKind::Loop: {
      auto* box = new TCheckBox(this);
      box->SetCaption(std::to_string(k + 1) + ":");
      box->SetColor(clBtnFace);
      box->SetAccessibleDescription("Checked, a press of " + slot + " plays it until pressed again");
      box->OnClick = [this](TObject* s) { CheckBox0Click(s); };
      this->*RowLoopBoxes[k] = box;
      return box;
    }
    case RowKind::Edit: {
      auto* edit = new TButton(this);
      edit->SetAccessibleName(slot + " edit");
      edit->SetAccessibleDescription("Chooses the wave file, caption and channel of " + slot);
      edit->SetHint(slot + " edit");
      edit->OnClick = [this](TObject* s) { EdtBtn0Click(s); };
      this->*RowEditButtons[k] = edit;
      return edit;
    }
  }
  return nullptr;
}

void TJingler::BuildMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");

  Form1 = MenuItem("Form1", "Form", HelpFormMenu);
  Config1 = MenuItem("Config1", "Config.", HelpConfigMenu);
  Default1 = MenuItem("Default1", "Default", HelpDefaultMenu);
  Help1 = MenuItem("Help1", "Help", HelpHelpMenu);

  Safety1 = MenuItem("Safety1", "Safety", HelpFormMenu);
  Clear1 = MenuItem("Clear1", "Clear", HelpFormMenu);
  N1 = MenuItem("N1", "-", 0);
  MixerDat = MenuItem("MixerDat", "Mixer", HelpFormMenu);
  Exit1 = MenuItem("Exit1", "Exit", HelpFormMenu);
  LoadCfg = MenuItem("LoadCfg", "Load", HelpConfigMenu);
  Save1 = MenuItem("Save1", "Save", HelpConfigMenu);
  MixerCfg = MenuItem("MixerCfg", "Mixer", HelpConfigMenu);
  N2 = MenuItem("N2", "-", 0);
  About1 = MenuItem("About1", "About", HelpHelpMenu);
  N3 = MenuItem("N3", "-", 0);
  HelpItm = MenuItem("HelpItm", "Help", HelpHelpMenu);

  // "Default" is never enabled and does nothing.
  Default1->SetEnabled(false);
  LoadCfg->OnClick = [this](TObject* s) { LoadCfgClick(s); };
  Save1->OnClick = [this](TObject* s) { Save1Click(s); };

  Safety1->OnClick = [this](TObject* s) { Safety1Click(s); };
  Clear1->OnClick = [this](TObject* s) { Clear1Click(s); };
  MixerDat->OnClick = [this](TObject* s) { MixerDatClick(s); };
  Exit1->OnClick = [this](TObject* s) { Exit1Click(s); };
  MixerCfg->OnClick = [this](TObject* s) { MixerCfgClick(s); };
  About1->OnClick = [this](TObject* s) { About1Click(s); };
  HelpItm->OnClick = [this](TObject* s) { HelpItmClick(s); };

  Form1->Add(Safety1);
  Form1->Add(Clear1);
  Form1->Add(N1);
  Form1->Add(MixerDat);
  Form1->Add(Exit1);
  Config1->Add(LoadCfg);
  Config1->Add(Save1);
  Config1->Add(N2);
  Config1->Add(MixerCfg);
  Help1->Add(About1);
  Help1->Add(N3);
  Help1->Add(HelpItm);

  MainMenu1->Add(Form1);
  MainMenu1->Add(Config1);
  MainMenu1->Add(Default1);
  MainMenu1->Add(Help1);
  SetMenu(MainMenu1);
}

TButton* TJingler::PlayButton(int i) const { return this->*RowPlayButtons[i]; }
TCheckBox* TJingler::LoopBox(int i) const { return this->*RowLoopBoxes[i]; }
TButton* TJingler::EditButton(int i) const { return this->*RowEditButtons[i]; }

// ---------------------------------------------------------------------------
// Session

void TJingler::ConfigureMixer(int16_t rate, int16_t channels) {
  // A box still due for a reload before this one is no news any more.
  reloadFailures_.clear();
  reloadEnded_ = false;
  const SlotLoadRequest request = ConfigureMixerSession(rate, channels, [this](const SlotLoadEnd& end) {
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

void TJingler::LoadSlotWave(int i) {
  LoadSlots({i}, [this](const SlotLoadEnd& end) {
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
  for (const WaveLoadFailure& failure : edits)
    Application->ShowWarning(WaveLoadTitle(1), WaveLoadMessage(failure));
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
}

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

void TJingler::FormDeactivate(TObject*) { DeactivateSession(); }

// ---------------------------------------------------------------------------
// Keys, safety lock, exit

void TJingler::FormKeyDown(TObject*, TKey& Key, TShiftState) {
  // The shift state is not looked at (Shift+1 plays slot 1), and the key
  // goes on to the focused control unchanged.
  if (Key >= VK_0 + 1 && Key <= VK_0 + SlotCount) {
    PressSlotKey(Key - (VK_0 + 1));
  } else if (Key == VK_CONTROL) {
    PressQuietKey();
  }
}

// The keys click from code: the handlers run whether or not the button is
// enabled.
void TJingler::PressSlotKey(int i) { PlayButton(i)->Click(); }

void TJingler::PressQuietKey() { QuBtn->Click(); }

bool TJingler::ClickLoopBoxTo(int i, bool checked) {
  TCheckBox* box = LoopBox(i);
  if (!box->Enabled()) return false;
  // A change of the checked state runs the box's handler, as a click does.
  if (box->Checked() != checked) box->SetChecked(checked);
  return true;
}

void TJingler::FormCloseQuery(TObject*, bool& CanClose) {
  // The lock disables "Exit"; a close box the window manager shows anyway
  // must not get around it. The beep tells the operator that the close was
  // heard and refused.
  CanClose = !Safety1->Checked();
  if (!CanClose) {
    if (Application) Application->Beep();
    // A muted desktop plays no beep: a note in the window says it too.
    ShowNote(RefusedCloseNote, NoteShownMs);
  }
  if (CanClose && Boards && !Boards->AskToSaveChanges()) CanClose = false;
}

void TJingler::Safety1Click(TObject*) {
  Safety1->SetChecked(!Safety1->Checked());
  ShowSoundOutput();
  // Each from its own current value: nothing else changes these, so they
  // are all enabled while the lock is off and all disabled while it is on.
  for (TMenuItem* item : {Clear1, Exit1, Config1}) item->SetEnabled(!item->Enabled());
  for (int i = 0; i < SlotCount; ++i) LoopBox(i)->SetEnabled(!LoopBox(i)->Enabled());
  for (int i = 0; i < SlotCount; ++i) EditButton(i)->SetEnabled(!EditButton(i)->Enabled());
  LoopChnl->SetEnabled(!LoopChnl->Enabled());
  LoopTime->SetEnabled(!LoopTime->Enabled());
  Secs->SetEnabled(!Secs->Enabled());
  Tenths->SetEnabled(!Tenths->Enabled());
}

void TJingler::Exit1Click(TObject*) { Close(); }

// ---------------------------------------------------------------------------
// Playback

void TJingler::PlaySlot(int i) {
  MixPump();
  MixPlay(&Slots[i].Play);
  WatchProgress();
}

void TJingler::WatchProgress() {
  idleTicks_ = 0;
  ProgressTimer->SetInterval(ProgressIntervalMs);
}

void TJingler::ProgressTimerTimer(TObject*) {
  if (ShowSlotStates()) {
    idleTicks_ = 0;
  } else if (++idleTicks_ >= IdleTicksBeforeStop) {
    ProgressTimer->SetInterval(0);
  }
}

bool TJingler::ShowSlotStates() {
  const std::array<SlotProgress, SlotCount> progress = SlotProgress::Read();
  bool anySounding = false;
  for (int i = 0; i < SlotCount; ++i) {
    const SlotView view = ViewOf(i, progress[i]);
    const bool pausing = view.State == SlotState::TimedPause;
    // A pause counts down in the button too, so the refresh goes on.
    anySounding |= view.Progress.Sounding || pausing;
    TButton* play = PlayButton(i);
    play->SetProgress(pausing ? 0.0 : view.Progress.Fraction());
    play->SetProgressText(view.TimeLeft());
    play->SetHint(view.PlayHint());
    // Greyed while its file is missing or loads; set only on a change, so a
    // run that never loads a board keeps the button's own colour.
    const bool grey = view.State == SlotState::Missing || view.State == SlotState::Loading;
    if (grey != (play->Font().Color == clGrayText)) {
      TFont font = play->Font();
      font.Color = grey ? clGrayText : clBtnText;
      play->SetFont(font);
    }
    play->SetAccessibleName(view.PlayName());
    play->SetAccessibleDescription(view.PlayDescription());
    LoopBox(i)->SetAccessibleName(view.LoopName());
    anySounding |= ShowLoading(i);
  }
  return anySounding;
}

SlotView TJingler::ViewOf(int i, const SlotProgress& progress) const {
  const TColor colour = LoopBox(i)->Color();
  SlotView view;
  view.Slot = i;
  view.Caption = PlayButton(i)->Caption();
  const bool pausing = i == TimedSlot && TimedLoopOn && LoopTimer->Running();
  view.State = SlotView::StateOf(colour == clGreen, colour == clRed, progress.Sounding, pausing);
  view.Progress = progress;
  if (pausing) view.PauseLeftMs = LoopTimer->RemainingMs();
  if (Boards && Boards->Missing(i)) {
    view.State = SlotState::Missing;
    view.Path = Slots[i].WavePath;
  }
  // A slot that loads again is no longer missing its file, as far as anyone
  // knows yet.
  if (SlotLoading(i)) view.State = SlotState::Loading;
  return view;
}

bool TJingler::ShowLoading(int i) {
  TButton* play = PlayButton(i);
  if (!SlotLoading(i)) return false;
  const bool longLoad = std::chrono::steady_clock::now() - loadBegan_[i] >= LoadProgressAfter;
  play->SetProgress(longLoad ? std::max(0.0, SlotLoadFraction(i)) : -1.0);
  return true;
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
  MixFlushChannel(MixSession, 7, AllChannels);
  for (int i = 0; i < SlotCount; ++i) {
    if (LoopBox(i)->Color() != clBtnFace) LoopBox(i)->SetColor(clBtnFace);
  }
  ShowSlotStates();
}

// ---------------------------------------------------------------------------
// Timed loop

void TJingler::LoopChnlChange(TObject*) {
  const int16_t old = TimedSlot;
  const std::string text = LoopChnl->Text();
  const std::string choices = TimedSlotChoices;
  const size_t at = text.empty() ? std::string::npos : choices.find(text);
  if (at == std::string::npos) {
    // Refused: the last accepted text comes back (setting it from code is no
    // new change).
    LoopChnl->SetText(LoopChnlText);
    return;
  }
  const int16_t chosen = at < SlotCount ? static_cast<int16_t>(at) : int16_t{-1};
  if (chosen == old) return;

  // The repetition stops, not the sound: the old slot's current pass plays
  // to its end and no replay follows.
  TimedLoopOn = false;
  if (old >= 0) Slots[old].Play.NotifyWnd = 0;
  if (chosen >= 0) {
    Slots[chosen].Play.NotifyWnd = MainWnd;
    Slots[chosen].Play.Flags &= ~PlayLruChannel;
    // A slot looping without end stops looping; unchecking runs the loop
    // box's handler at once, which flushes its channel.
    if (LoopBox(chosen)->Color() == clGreen) LoopBox(chosen)->SetChecked(false);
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
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 1, ".");
  LoopTime->SetText(digits);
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

// ---------------------------------------------------------------------------
// Editing, clearing, dialogs and help

void TJingler::EdtBtn0Click(TObject* Sender) {
  const int i = SlotOf(Sender);
  if (i < 0) return;
  SoundSlot& slot = Slots[i];
  TButton* play = PlayButton(i);

  EdtBtnForm->FilePth->SetCaption(slot.WavePath);
  EdtBtnForm->SlotParams = slot.Play;
  // Twelve spaces are the editor's mark for no caption.
  EdtBtnForm->BtnCapt->SetText(play->Caption().empty() ? NoCaptionMark : play->Caption());
  if (EdtBtnForm->ShowModal() != mrOk) return;

  // Caption and enabled state first, then the pending messages: a timer tick
  // or wave-done notice waiting now still finds the slot unchanged.
  SetPlayCaption(i, EdtBtnForm->BtnCapt->Text());
  ShowSlotStates();
  MixPump();
  Application->ProcessMessages();

  // The editor writes only Flags and Channel into its copy; the whole record
  // goes back, so the other fields keep the values they had.
  if (EdtBtnForm->ParamsChanged) slot.Play = EdtBtnForm->AppliedParams(slot.Play);
  if (!EdtBtnForm->PathChanged) {
    ShowSlotStates();
    return;
  }

  ReplaceSlotWave(i, EdtBtnForm->FilePth->Caption());
  if (slot.WavePath.empty()) {
    // A cleared slot gets back its own channel, whatever the editor showed.
    slot.Play.Channel = static_cast<int16_t>(i);
    ShowSlotStates();
  }
}

void TJingler::ReplaceSlotWave(int i, const std::string& path) {
  SoundSlot& slot = Slots[i];
  slot.WavePath = path;
  WaveFileName = path;
  // The previous wave goes, and with it a load of the slot still under way:
  // nothing of the old path may land after this.
  CancelSlotLoad(i);
  MixFreeWave(MixSession, slot.Play.Wave);
  slot.Play.Wave = 0;
  if (!path.empty()) LoadSlotWave(i);
}

void TJingler::SetPlayCaption(int i, const std::string& caption) {
  TButton* play = PlayButton(i);
  play->SetCaption(caption);
  play->SetEnabled(!caption.empty());
}

void TJingler::Clear1Click(TObject*) {
  if (ConfClear->ShowModal() != mrOk) return;
  ClearAllSlots();
}

void TJingler::ClearAllSlots() {
  // QUIET! first: from here on nothing sounds and no replay can start.
  QuBtn->Click();
  for (int i = 0; i < SlotCount; ++i) {
    Slots[i].WavePath.clear();
    CancelSlotLoad(i);
    MixFreeWave(MixSession, Slots[i].Play.Wave);
    ResetSlotPlay(Slots[i], i);
  }
  for (int i = 0; i < SlotCount; ++i) PlayButton(i)->SetCaption("");
  for (int i = 0; i < SlotCount; ++i) PlayButton(i)->SetEnabled(false);
  // Each uncheck runs the loop box's handler; after QUIET! and with Loops
  // already 0 it makes no mixer call and stops no timer.
  for (int i = 0; i < SlotCount; ++i) {
    if (LoopBox(i)->Checked()) LoopBox(i)->SetChecked(false);
  }
  LoopChnl->SetText(NoTimedSlotText);
  TimedSlot = -1;
  LoopChnlText = NoTimedSlotText;
  SetLoopDelayTenths(LoopDelayMinMs / 100);
  ShowSlotStates();
}

void TJingler::LoadCfgClick(TObject*) { Boards->Load(); }

void TJingler::FilesDropped(TControl* Sender, const std::vector<std::string>& Paths) {
  const std::string_view suffix = BoardSuffix;
  const bool board = Paths.size() == 1 && Paths[0].size() > suffix.size() &&
                     std::string_view(Paths[0]).ends_with(suffix);
  if (board && !Safety1->Checked()) {
    Boards->LoadFile(Paths[0]);
    return;
  }
  const int i = SlotOf(Sender);
  if (Safety1->Checked() || board || i < 0 || Sender != PlayButton(i)) {
    if (Application) Application->Beep();
    return;
  }
  DropSoundFiles(*this, i, Paths);
}

void TJingler::OpenBoard(const std::string& path) {
  // The lock disables Config.; what comes from outside must not get around it.
  if (Safety1->Checked()) {
    if (Application) Application->Beep();
    return;
  }
  Boards->LoadFile(path);
}

void TJingler::Save1Click(TObject*) { Boards->Save(); }

void TJingler::MixerCfgClick(TObject*) {
  if (MixerSet->ShowModal() != mrOk) return;
  static constexpr int16_t rates[] = {11, 22, 44};
  const int item = MixerSet->PbackRate->ItemIndex();
  const int16_t rate = (item >= 0 && item < 3) ? rates[item] : rates[0];
  const int16_t channels = MixerSet->StereoOn->Checked() ? 2 : 1;
  ConfigureMixer(rate, channels);
}

void TJingler::MixerDatClick(TObject*) { MixerVrs->ShowModal(); }

void TJingler::About1Click(TObject*) {
  if (AboutBox != nullptr) AboutBox->ShowModal();
}

void TJingler::HelpItmClick(TObject*) { Application->HelpContext(0); }
