#include "TEdtBtnForm.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "CaptionRule.h"
#include "TConfClear.h"

TEdtBtnForm* EdtBtnForm = nullptr;

namespace {

// The caption put back when the caption box is emptied. FormShow fills it,
// CLEAR sets it to no caption, FormClose empties it.
std::string SavedCaption;

// Within the dialog, a caption of exactly twelve spaces stands for none: the
// caption box is never left empty while the dialog is open.
const std::string NoCaption(MaxCaptionChars, ' ');

constexpr uint32_t DefaultFlags = PlayClearQueue | PlayHighPriority;

// The path panel draws its text itself: a screen reader gets the path, or
// its absence, as the panel's description.
void DescribePath(TPanel* panel) {
  const std::string& path = panel->Caption();
  panel->SetAccessibleDescription(path.empty() ? "No file; double-click to choose one"
                                               : path + "; double-click to choose another");
}

// "Sound files" first, the filter the dialog starts with: every kind the
// mixer reads at once, so that no loadable file is hidden; then "Wave
// (.WAV)", one entry per other kind, and every file. Kinds with the ".wav"
// extension are the wave entry's already.
std::string SoundFileFilter() {
  std::string all = "*.WAV";
  std::string others;
  size_t count = 0;
  const MixFileKind* kinds = MixReadableFileKinds(&count);
  for (size_t k = 0; k < count; ++k) {
    const std::string extensions = kinds[k].Extensions;
    if (extensions == "wav") continue;
    std::string patterns;
    for (size_t from = 0; from <= extensions.size();) {
      const size_t to = std::min(extensions.find(';', from), extensions.size());
      if (to > from)
        patterns += (patterns.empty() ? "*." : ";*.") + extensions.substr(from, to - from);
      from = to + 1;
    }
    all += ";" + patterns;
    others += std::string("|") + kinds[k].Name + "|" + patterns;
  }
  return "Sound files|" + all + "|Wave (.WAV)|*.WAV" + others + "|All files|*";
}

// The channel a text names, when it is exactly one of "0" to "7".
std::optional<int16_t> ChannelOf(const std::string& text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + MixChannelCount) {
    return static_cast<int16_t>(text[0] - '0');
  }
  return std::nullopt;
}

// The folder the next file dialog starts in: everything before the file
// name, without the trailing "/", except the root itself.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void PlaceControl(TControl* control, int left, int top, int width, int height, int helpContext,
                  int tabOrder) {
  control->SetBounds(left, top, width, height);
  control->SetHelpContext(helpContext);
  control->SetTabOrder(tabOrder);
}

}  // namespace

const std::string& EdtBtnSavedCaption() { return SavedCaption; }

TEdtBtnForm::TEdtBtnForm() {
  SetName("EdtBtnForm");
  SetEditing(true);
  SetCaption("Edit Button Settings");
  SetClientSize(338, 138);
  SetPosition(TPosition::poDesigned);
  SetDesignPosition(201, 107);
  SetBorderStyle(TFormBorderStyle::bsSingle);
  SetBorderIcons(0);
  SetFont(TFont{"System", -13});
  SetHelpContext(6);

  FilePth = new TPanel(this);
  FilePth->SetName("FilePth");
  PlaceControl(FilePth, 8, 16, 321, 17, 6, 0);
  FilePth->SetFont(TFont{"Arial", -11, true});
  FilePth->SetCaption("");
  FilePth->OnDblClick = [this](TObject* sender) { FilePthDblClick(sender); };
  FilePth->SetHint("Double-click to choose a file");

  BtnCapt = new TEdit(this);
  BtnCapt->SetName("BtnCapt");
  PlaceControl(BtnCapt, 72, 40, 129, 25, 6, 1);
  BtnCapt->SetAutoSelect(false);
  BtnCapt->SetAutoSize(false);
  BtnCapt->SetMaxLength(0);
  BtnCapt->OnChange = [this](TObject* sender) { BtnCaptChange(sender); };

  Bevel1 = new TBevel(this);
  Bevel1->SetName("Bevel1");
  Bevel1->SetBounds(216, 48, 113, 81);

  QueueOn = new TCheckBox(this);
  QueueOn->SetName("QueueOn");
  PlaceControl(QueueOn, 224, 56, 97, 17, 9, 2);
  QueueOn->SetCaption("Queue");

  HiPriOn = new TCheckBox(this);
  HiPriOn->SetName("HiPriOn");
  PlaceControl(HiPriOn, 224, 80, 97, 17, 10, 3);
  HiPriOn->SetCaption("Priority");

  LRChanl = new TCheckBox(this);
  LRChanl->SetName("LRChanl");
  PlaceControl(LRChanl, 224, 104, 97, 17, 11, 4);
  LRChanl->SetCaption("Next Chan.");

  ChnlSet = new TComboBox(this);
  ChnlSet->SetName("ChnlSet");
  PlaceControl(ChnlSet, 72, 72, 41, 24, 7, 5);
  ChnlSet->SetItems({"0", "1", "2", "3", "4", "5", "6", "7"});
  ChnlSet->SetItemHeight(16);
  ChnlSet->SetText("0");
  ChnlSet->OnChange = [this](TObject* sender) { ChnlSetChange(sender); };

  ClearBtn = new TButton(this);
  ClearBtn->SetName("ClearBtn");
  PlaceControl(ClearBtn, 128, 72, 73, 25, 6, 6);
  ClearBtn->SetCaption("CLEAR");
  ClearBtn->OnClick = [this](TObject* sender) { ClearBtnClick(sender); };

  Label1 = new TLabel(this);
  Label1->SetName("Label1");
  Label1->SetBounds(8, 40, 53, 16);
  Label1->SetCaption("Caption:");

  Label2 = new TLabel(this);
  Label2->SetName("Label2");
  Label2->SetBounds(8, 72, 57, 16);
  Label2->SetCaption("Channel:");

  OkButn = new TBitBtn(this);
  OkButn->SetName("OkButn");
  OkButn->SetKind(TBitBtnKind::bkOK);
  PlaceControl(OkButn, 8, 104, 97, 25, 6, 7);
  OkButn->SetCaption("OK");
  OkButn->SetDefault(true);
  OkButn->SetModalResult(mrOk);

  CanclBtn = new TBitBtn(this);
  CanclBtn->SetName("CanclBtn");
  CanclBtn->SetKind(TBitBtnKind::bkCancel);
  PlaceControl(CanclBtn, 112, 104, 97, 25, 6, 8);
  CanclBtn->SetCaption("Cancel");
  CanclBtn->SetCancel(true);
  CanclBtn->SetModalResult(mrCancel);

  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName("OpenDialog1");
  OpenDialog1->Title = "Load Wave File";
  OpenDialog1->DefaultExt = "WAV";
  OpenDialog1->Filter = SoundFileFilter();
  OpenDialog1->Options = ofPathMustExist | ofFileMustExist | ofCreatePrompt;

  Label3 = new TLabel(this);
  Label3->SetName("Label3");
  Label3->SetBounds(48, 0, 255, 16);
  Label3->SetAutoSize(false);
  Label3->SetCaption("Wave File Path (DoubleClick to change)");
  Label3->OnDblClick = [this](TObject* sender) { FilePthDblClick(sender); };

  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

  // For screen readers: what the uncaptioned controls are, and what each does.
  FilePth->SetAccessibleName("Wave file path");
  BtnCapt->SetAccessibleName("Caption");
  BtnCapt->SetAccessibleDescription("The play button's caption, at most 12 characters");
  ChnlSet->SetAccessibleName("Channel");
  ChnlSet->SetAccessibleDescription("The mixer channel, 0 to 7, that the slot plays on");
  QueueOn->SetAccessibleDescription("Checked, the sound waits behind what plays on its channel");
  HiPriOn->SetAccessibleDescription("Checked, the sound starts with high priority");
  LRChanl->SetAccessibleDescription("Checked, the sound plays on the channel used least recently");
  ClearBtn->SetAccessibleDescription("Empties the slot, after a confirmation");
  OkButn->SetAccessibleDescription("Applies the settings to the slot");
  CanclBtn->SetAccessibleDescription("Closes without changing the slot");
  DescribePath(FilePth);
}

PlayParams TEdtBtnForm::AppliedParams(const PlayParams& slotNow) const {
  PlayParams applied = SlotParams;
  applied.Wave = slotNow.Wave;
  return applied;
}

void TEdtBtnForm::FormShow(TObject*) {
  PathChanged = false;
  ParamsChanged = false;
  SavedCaption = BtnCapt->Text();

  // A looping or timed slot has its options fixed while it runs.
  const bool fixed = SlotParams.Loops == 0xFFFF || SlotParams.NotifyWnd != 0;
  QueueOn->SetEnabled(!fixed);
  HiPriOn->SetEnabled(!fixed);
  LRChanl->SetEnabled(!fixed);

  ChnlSet->SetText(std::to_string(SlotParams.Channel));
  DescribePath(FilePth);

  // A slot without a wave always shows the default options; that alone is
  // no change to report.
  if (FilePth->Caption().empty()) SlotParams.Flags = DefaultFlags;

  const uint32_t flags = SlotParams.Flags;
  QueueOn->SetChecked((flags & PlayClearQueue) == 0);
  HiPriOn->SetChecked((flags & PlayHighPriority) != 0);
  LRChanl->SetChecked((flags & PlayLruChannel) != 0);
}

void TEdtBtnForm::FormClose(TObject*, TCloseAction&) {
  if (BtnCapt->Text() == NoCaption) {
    // Emptied first, so that the caption box's refill finds nothing to put
    // back and the box stays empty.
    SavedCaption.clear();
    BtnCapt->SetText("");
  }

  uint32_t flags = 0;
  if (!QueueOn->Checked()) flags = PlayClearQueue;
  if (HiPriOn->Checked()) flags += PlayHighPriority;
  if (LRChanl->Checked()) flags += PlayLruChannel;
  if (flags != SlotParams.Flags) ParamsChanged = true;
  SlotParams.Flags = flags;

  // The channel box holds a channel digit at all times (ChnlSetChange sets
  // anything else back); should it not, the channel stays as it was.
  if (const auto channel = ChannelOf(ChnlSet->Text())) SlotParams.Channel = *channel;

  SavedCaption.clear();
}

void TEdtBtnForm::FilePthDblClick(TObject*) {
  // Seeded with the whole path: a path of any length the system allows is
  // kept whole, since a cut path names another file or none.
  OpenDialog1->FileName = FilePth->Caption();
  if (!OpenDialog1->Execute()) return;

  const std::string path = OpenDialog1->FileName;
  FilePth->SetCaption(path);
  DescribePath(FilePth);
  OpenDialog1->InitialDir = FolderOf(path);
  BtnCapt->SetText(CaptionFromFileName(path));
  PathChanged = true;
}

void TEdtBtnForm::ChnlSetChange(TObject*) {
  if (!ChannelOf(ChnlSet->Text())) ChnlSet->SetText(std::to_string(SlotParams.Channel));
  // Any touch of the channel box counts as a change, even one set back.
  ParamsChanged = true;
}

void TEdtBtnForm::BtnCaptChange(TObject*) {
  const std::string before = captionShown_;
  captionShown_ = BtnCapt->Text();
  // Text put into the mark: the mark with something inserted somewhere. The
  // inserted text alone stays (the caret after it, where the typing goes
  // on); the nested run this makes finds no mark before it. Blanks alone
  // are no caption: they are cut away as before, and the mark stays.
  if (before == NoCaption && captionShown_.find_first_not_of(' ') != std::string::npos) {
    const std::string& text = captionShown_;
    const size_t added = text.size() > NoCaption.size() ? text.size() - NoCaption.size() : 0;
    const size_t at = std::min(text.find_first_not_of(' '), NoCaption.size());
    if (added > 0 && text.compare(0, at, NoCaption, 0, at) == 0 &&
        text.compare(at + added, std::string::npos, NoCaption, at, std::string::npos) == 0) {
      BtnCapt->SetText(text.substr(at, added));
      return;
    }
  }
  // Cutting changes the text and so runs this handler once more, nested; it
  // then finds 12 characters and does nothing.
  if (CaptionChars(BtnCapt->Text()) > MaxCaptionChars) {
    BtnCapt->SetText(FirstCaptionChars(BtnCapt->Text(), MaxCaptionChars));
  }
  if (BtnCapt->Text().empty()) BtnCapt->SetText(SavedCaption);
}

void TEdtBtnForm::ClearBtnClick(TObject*) {
  if (ConfClear->ShowModal() != mrOk) return;

  FilePth->SetCaption("");
  DescribePath(FilePth);
  SavedCaption = NoCaption;
  BtnCapt->SetText(NoCaption);
  ChnlSet->SetText("0");

  // Set whether the boxes are enabled or not: a looping slot keeps looping
  // but is cleared to the default options.
  SlotParams.Flags = DefaultFlags;
  QueueOn->SetChecked(false);
  HiPriOn->SetChecked(true);
  LRChanl->SetChecked(false);

  PathChanged = true;
  ParamsChanged = true;
}
