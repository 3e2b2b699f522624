// The main window's controls: where each stands, its caption, tooltip,
// accessible texts, tab order and handler.
#include "TJingler.h"

#include "TFileDrop.h"

// Builds the main window in code: a constexpr table drives eight rows of three controls, and
// separate steps add the headings, QUIET!, the timed loop, the timers and the status band. Every
// row control carries its slot index as its tag, so one click handler per column serves all eight
// rows and SlotOf finds the slot from the sender. The rest of the class reaches row controls by
// index through PlayButton, LoopBox and EditButton. The constructor runs the build steps in order,
// and wires file drops and the form's own events last.
TJingler* Jingler = nullptr;
// Null means no such dialog: the menu handlers and FormActivate test it before showing one.
TForm* AboutBox = nullptr;
TForm* LevelsWindow = nullptr;

namespace {

// Help contexts of the main window's controls.
constexpr int HelpMainWindow = 2;
constexpr int HelpPlayButtons = 3;
constexpr int HelpLoopBoxes = 4;
constexpr int HelpTimedLoop = 5;

// The row rule: row k's three controls stand on top 16 + 24k, 25 pixels
// high on a 24-pixel pitch, so neighbours overlap by one pixel. Each is named
// after its column with the digit k, tagged k and has tab order base + k.
constexpr int RowHeight = 25;
// Row 0 stands at 16 and row 7 at 16 + 24 * 7 = 184, so the last row ends at 209, above the
// controls at 216.
constexpr int RowTop(int k) { return 16 + 24 * k; }

// One column of the slot table. The kind selects what MakeRowControl creates; the other fields are
// applied alike to each of the column's rows.
struct RowColumn {
  TJingler::RowKind kind;
  const char* name;
  int left;
  int width;
  int tabBase;
  int helpContext;
};

// The tab bases are eight apart, so the columns take 0-7, 8-15 and 16-23 and Tab runs down a whole
// column before the next. QUIET! follows with 24. A ninth slot would make these ranges collide.
constexpr RowColumn RowColumns[] = {
    {TJingler::RowKind::Play, "Button", 48, 153, 0, HelpPlayButtons},
    {TJingler::RowKind::Loop, "CheckBox", 8, 33, 8, HelpLoopBoxes},
    {TJingler::RowKind::Edit, "EdtBtn", 208, 25, 16, HelpMainWindow},
};

// Each column's fields, row 0 first.
constexpr TButton* TJingler::*RowPlayButtons[SlotCount] = {
    &TJingler::Button0, &TJingler::Button1, &TJingler::Button2, &TJingler::Button3,
    &TJingler::Button4, &TJingler::Button5, &TJingler::Button6, &TJingler::Button7};
// The position in each of these arrays is the slot index, so the order must follow the tags that
// BuildSlotRows sets.
constexpr TCheckBox* TJingler::*RowLoopBoxes[SlotCount] = {
    &TJingler::CheckBox0, &TJingler::CheckBox1, &TJingler::CheckBox2, &TJingler::CheckBox3,
    &TJingler::CheckBox4, &TJingler::CheckBox5, &TJingler::CheckBox6, &TJingler::CheckBox7};
constexpr TButton* TJingler::*RowEditButtons[SlotCount] = {
    &TJingler::EdtBtn0, &TJingler::EdtBtn1, &TJingler::EdtBtn2, &TJingler::EdtBtn3,
    &TJingler::EdtBtn4, &TJingler::EdtBtn5, &TJingler::EdtBtn6, &TJingler::EdtBtn7};

// A column heading; `autoSize` false keeps its width whatever its caption.
TLabel* Heading(TForm* form, const char* name, int left, int width, const char* caption,
                bool autoSize) {
  auto* label = new TLabel(form);
  label->SetName(name);
  if (!autoSize) label->SetAutoSize(false);
  label->SetBounds(left, 0, width, 16);
  label->SetCaption(caption);
  return label;
}

}  // namespace

// Order matters here. The file-drop callbacks read Safety1 and Boards, so they are registered
// after BuildMenu and after Boards is made.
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
  BuildSlotRows();
  BuildHeadings();
  BuildQuietButton();
  BuildTimedLoop();
  BuildTimers();
  BuildStatusBand();
  // The rows, timers and status band exist by now, but the menu and Boards do not, so nothing
  // reached from this first call may rely on them.
  ShowSlotStates();
  BuildMenu();
  Boards = std::make_unique<BoardKeeper>(*this);
  AcceptFileDrops(
      this, [this](TControl* s, const std::vector<std::string>& paths) { FilesDropped(s, paths); },
      [this](const std::vector<std::string>&) { return FilesDragged(); });

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  // Sees keys ahead of the focused control because FormCreate turns key preview on.
  OnKeyDown = [this](TObject* s, TKey& key, TShiftState shift) { FormKeyDown(s, key, shift); };
  OnCloseQuery = [this](TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
}

// Clears the global only if it still names this window, so destroying another instance leaves it
// alone.
TJingler::~TJingler() {
  if (Jingler == this) Jingler = nullptr;
}

void TJingler::BuildSlotRows() {
  for (const RowColumn& column : RowColumns) {
    for (int k = 0; k < SlotCount; ++k) {
      TControl* control = MakeRowControl(column.kind, k);
      control->SetName(column.name + std::to_string(k));
      control->SetBounds(column.left, RowTop(k), column.width, RowHeight);
      // SlotOf reads this back. All three controls of a row share the tag, so it gives the slot
      // but not the column; FilesDropped therefore also compares the sender with PlayButton(i).
      control->SetTag(k);
      control->SetHelpContext(column.helpContext);
      control->SetTabOrder(column.tabBase + k);
    }
  }
}

// Creates the control, stores it in the field for its column and row, and sets what is particular
// to its kind; BuildSlotRows sets the rest. Slots count from 0 in code and from 1 in every text,
// so k = 0 reads "Slot 1".
TControl* TJingler::MakeRowControl(RowKind kind, int k) {
  const std::string slot = "Slot " + std::to_string(k + 1);
  switch (kind) {
    case RowKind::Play: {
      auto* play = new TButton(this);
      // Disabled while the slot has no caption; SetPlayCaption enables it along with a non-empty
      // one.
      play->SetEnabled(false);
      play->OnClick = [this](TObject* s) { Button0Click(s); };
      this->*RowPlayButtons[k] = play;
      return play;
    }
    case RowKind::Loop: {
      auto* box = new TCheckBox(this);
      box->SetCaption(std::to_string(k + 1) + ":");
      // The colour is state, not decoration: the playback code compares it, with clBtnFace for
      // idle, green for a running loop and red for the timed loop. Another starting colour would
      // make an idle slot look busy.
      box->SetColor(clBtnFace);
      box->SetAccessibleDescription("Checked, a press of " + slot +
                                    " plays it until pressed again");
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
  // Reached only by a kind without a case. BuildSlotRows uses the result unchecked, so a new kind
  // in the table needs its case here.
  return nullptr;
}

// These three do not check the index: it must lie in 0 to SlotCount - 1, so a result of SlotOf has
// to be tested for -1 first.
TButton* TJingler::PlayButton(int i) const { return this->*RowPlayButtons[i]; }
TCheckBox* TJingler::LoopBox(int i) const { return this->*RowLoopBoxes[i]; }
TButton* TJingler::EditButton(int i) const { return this->*RowEditButtons[i]; }

// Returns -1 for a null sender, one that is not a component, or a tag outside the slots; handlers
// then do nothing or refuse.
int TJingler::SlotOf(TObject* sender) {
  auto* component = dynamic_cast<TComponent*>(sender);
  if (component == nullptr) return -1;
  const int i = component->Tag();
  return (i >= 0 && i < SlotCount) ? i : -1;
}

void TJingler::BuildHeadings() {
  Label1 = Heading(this, "Label1", 8, 32, "Loop", false);
  Label2 = Heading(this, "Label2", 88, 74, "Play Sound", true);
  Label3 = Heading(this, "Label3", 208, 25, "Edit", true);
}

void TJingler::BuildQuietButton() {
  QuBtn = new TButton(this);
  QuBtn->SetName("QuBtn");
  QuBtn->SetBounds(8, 216, 97, 41);
  QuBtn->SetCaption("QUIET!");
  QuBtn->SetHelpContext(HelpMainWindow);
  QuBtn->SetTabOrder(24);
  // The Ctrl key, a second Esc and Clear all also come through this handler, by Click from code.
  QuBtn->OnClick = [this](TObject* s) { QuBtnClick(s); };
  QuBtn->SetHint("Silence everything (Ctrl)");
  QuBtn->SetAccessibleDescription("Stops every sound at once; the Ctrl key presses it");
}

void TJingler::BuildTimedLoop() {
  LoopTime = new TEdit(this);
  LoopTime->SetName("LoopTime");
  LoopTime->SetBounds(176, 216, 41, 24);
  LoopTime->SetText("00.1");
  // The text cannot be typed over; the spin buttons on either side are there to change the pause.
  LoopTime->SetReadOnly(true);
  LoopTime->SetMaxLength(4);
  LoopTime->SetAutoSelect(false);
  LoopTime->SetHelpContext(HelpTimedLoop);
  LoopTime->SetTabOrder(25);
  LoopTime->SetHint("The pause between passes of the timed loop, in seconds");
  LoopTime->SetAccessibleName("Timed loop pause in seconds");
  LoopTime->SetAccessibleDescription("The pause between passes of the timed loop");

  Secs = new TSpinButton(this);
  Secs->SetName("Secs");
  Secs->SetBounds(160, 216, 17, 25);
  Secs->SetHelpContext(HelpTimedLoop);
  Secs->SetTabOrder(26);
  Secs->OnUpClick = [this](TObject* s) { SecsUpClick(s); };
  Secs->OnDownClick = [this](TObject* s) { SecsDownClick(s); };
  Secs->SetHint("Pause: a whole second more or less");
  Secs->SetAccessibleName("Timed loop pause, whole seconds");
  Secs->SetAccessibleDescription("Up and down change the pause by one second");

  Tenths = new TSpinButton(this);
  Tenths->SetName("Tenths");
  Tenths->SetBounds(216, 216, 17, 25);
  Tenths->SetHelpContext(HelpTimedLoop);
  Tenths->SetTabOrder(27);
  Tenths->OnUpClick = [this](TObject* s) { TenthsUpClick(s); };
  Tenths->OnDownClick = [this](TObject* s) { TenthsDownClick(s); };
  Tenths->SetHint("Pause: a tenth of a second more or less");
  Tenths->SetAccessibleName("Timed loop pause, tenths");
  Tenths->SetAccessibleDescription("Up and down change the pause by a tenth of a second");

  LoopChnl = new TComboBox(this);
  LoopChnl->SetName("LoopChnl");
  LoopChnl->SetBounds(112, 216, 41, 24);
  LoopChnl->SetItems({"1", "2", "3", "4", "5", "6", "7", "8", "--"});
  // Set before OnChange is assigned, so the initial text cannot run LoopChnlChange.
  LoopChnl->SetText(NoTimedSlotText);
  LoopChnl->SetMaxLength(2);
  LoopChnl->SetItemHeight(16);
  LoopChnl->SetHelpContext(HelpTimedLoop);
  LoopChnl->SetTabOrder(28);
  LoopChnl->OnChange = [this](TObject* s) { LoopChnlChange(s); };
  LoopChnl->SetHint("The slot played again after each pause (-- for none)");
  LoopChnl->SetAccessibleName("Timed loop slot");
  LoopChnl->SetAccessibleDescription("The slot that plays again after each pause; -- for none");

  Label4 = new TLabel(this);
  Label4->SetName("Label4");
  Label4->SetBounds(112, 240, 115, 16);
  Label4->SetCaption("Timed Loop (sec.)");
}

void TJingler::BuildStatusBand() {
  // The layout's one free strip, the 8 pixels under QUIET!, across the
  // whole window; hidden until there is something to say.
  StatusBand = new TLabel(this);
  StatusBand->SetName("StatusBand");
  StatusBand->SetAutoSize(false);
  // Top 257 plus height 8 gives 265, the client height set in the constructor. Automatic sizing is
  // off so that the band keeps this strip whatever its text.
  StatusBand->SetBounds(0, 257, 241, 8);
  StatusBand->SetAlignment(TAlignment::taCenter);
  StatusBand->SetFont(TFont{"System", -9, true, clWhite});
  // ShowSoundOutput sets text and colour and shows the band only when the text is not empty.
  StatusBand->SetVisible(false);
}

void TJingler::BuildTimers() {
  // One-shot in use: WaveDone starts a countdown, the tick handler stops it.
  LoopTimer = new TTimer(this);
  LoopTimer->SetName("LoopTimer");
  // An interval of 0 means stopped. QUIET!, fades and a failed load stop a countdown the same way,
  // and LoopDelayMs starts one.
  LoopTimer->SetInterval(0);
  LoopTimer->OnTimer = [this](TObject* s) { LoopTimerTimer(s); };

  ProgressTimer = new TTimer(this);
  ProgressTimer->SetName("ProgressTimer");
  // Idle at first; PlaySlot and LoadsBegan call WatchProgress when there is something to follow.
  ProgressTimer->SetInterval(0);
  ProgressTimer->OnTimer = [this](TObject* s) { ProgressTimerTimer(s); };
}
