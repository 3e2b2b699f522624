#include "TEdtBtnForm.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "DialogDriving.h"
#include "TConfClear.h"
#include "TUserInput.h"

namespace {

// The mark for a slot without a caption, as long as the longest caption the box takes. An editor
// closed with it returns an empty caption. It must stay above the tables that copy it, since
// objects in one source file are initialised in order of definition.
const std::string Spaces12(12, ' ');

// What the caller loads into the editor: the slot's path, its caption as the
// caller hands it over (twelve spaces for none) and the play parameters the
// editor reads.
struct SlotCopy {
  std::string path;
  std::string caption;
  int16_t channel = 0;
  // As the tables show, 1 leaves all three option boxes off, 3 shows Next Chan. on and 5 shows
  // Priority on.
  uint32_t flags = 5;
  // 0xFFFF marks a looping slot and a nonzero notifyWnd a timed one. Either way the editor opens
  // with its option boxes disabled.
  uint16_t loops = 0;
  uint16_t notifyWnd = 0;
};

// Fields the editor must pass through untouched.
constexpr uint16_t SessionSeen = 3;
// Load puts these values in and ShowEditor expects them back after each run. Being nonzero, they
// also reveal a field that was reset.
constexpr uint32_t WaveSeen = 77;

// The option boxes and the channel box as the dialog opens.
struct Shown {
  bool queue;
  bool priority;
  bool nextChannel;
  bool enabled;  // all three option boxes
  std::string channel;
};

// What the caller reads after the modal run.
struct Outcome {
  int modalResult;
  // Empty for a slot without a caption, although the box itself holds twelve spaces until the
  // dialog closes.
  std::string caption;
  uint32_t flags;
  int16_t channel;
  // Tells of option and channel edits, not of caption edits. It stays set when a refused channel
  // is put back: typing "8" over 2 returns channel 2 with this true.
  bool paramsChanged;
  bool pathChanged;
};

class EditorFixture {
 protected:
  EditorFixture() {
    confirm_ = std::make_unique<TConfClear>();
    editor_ = std::make_unique<TEdtBtnForm>();
    ConfClear = confirm_.get();
    EdtBtnForm = editor_.get();
  }
  ~EditorFixture() {
    // Removes the test's file dialog handler, which may refer to local variables of a test body
    // that has already ended.
    TUserInput::AnswerFileDialogs(nullptr);
    // The globals are cleared while both forms still exist; the unique_ptr members free them only
    // after this body has run.
    EdtBtnForm = nullptr;
    ConfClear = nullptr;
  }

  TEdtBtnForm& Editor() { return *editor_; }

  // The parameters are built from zero and assigned whole, so nothing of an earlier showing
  // survives in them. The option and channel boxes are not set here: the editor must have filled
  // them from the parameters by the time Seen reads them inside the run.
  void Load(const SlotCopy& slot) {
    Editor().FilePth->SetCaption(slot.path);
    PlayParams params{};
    params.Size = sizeof(PlayParams);
    params.Session = SessionSeen;
    params.Channel = slot.channel;
    params.Wave = WaveSeen;
    params.NotifyWnd = slot.notifyWnd;
    params.Flags = slot.flags;
    params.Loops = slot.loops;
    Editor().SlotParams = params;
    Editor().BtnCapt->SetText(slot.caption);
  }

  // The enabled value is true only when all three option boxes are enabled; false does not tell
  // which one is not.
  Shown Seen() {
    TEdtBtnForm& e = Editor();
    return Shown{e.QueueOn->Checked(), e.HiPriOn->Checked(), e.LRChanl->Checked(),
                 e.QueueOn->Enabled() && e.HiPriOn->Enabled() && e.LRChanl->Enabled(),
                 e.ChnlSet->Text()};
  }

  // Shows the editor modally; `operate` runs inside the run, then the dialog
  // is closed `how`.
  Outcome ShowEditor(const SlotCopy& slot, const std::function<void(TEdtBtnForm&)>& operate,
                     Closing how) {
    Load(slot);
    TUserInput::WhenModal([&](TForm& form) {
      EXPECT_EQ(&form, &Editor());
      savedAtOpen_ = EdtBtnSavedCaption();
      shown_ = Seen();
      if (operate) operate(Editor());
      captionBeforeClose_ = Editor().BtnCapt->Text();
      channelBeforeClose_ = Editor().ChnlSet->Text();
      CloseDialog(form, Editor().OkButn, Editor().CanclBtn, how);
    });
    const int result = Editor().ShowModal();
    const PlayParams& p = Editor().SlotParams;
    EXPECT_EQ(p.Size, sizeof(PlayParams));
    EXPECT_EQ(p.Session, SessionSeen);
    EXPECT_EQ(MixWaveHandle{p.Wave}, WaveSeen);
    EXPECT_EQ(p.NotifyWnd, slot.notifyWnd);
    EXPECT_EQ(p.Loops, slot.loops);
    EXPECT_EQ(EdtBtnSavedCaption(), "") << "a closed editor keeps no saved caption";
    return Outcome{result,    Editor().BtnCapt->Text(), p.Flags,
                   p.Channel, Editor().ParamsChanged,   Editor().PathChanged};
  }

  std::string savedAtOpen_;
  Shown shown_{};
  std::string captionBeforeClose_;
  std::string channelBeforeClose_;

 private:
  std::unique_ptr<TConfClear> confirm_;
  std::unique_ptr<TEdtBtnForm> editor_;
};

// Compares one field at a time, so that a failure names the value that differs.
void ExpectOutcome(const Outcome& actual, const Outcome& expected) {
  EXPECT_EQ(actual.modalResult, expected.modalResult);
  EXPECT_EQ(actual.caption, expected.caption);
  EXPECT_EQ(actual.flags, expected.flags);
  EXPECT_EQ(actual.channel, expected.channel);
  EXPECT_EQ(actual.paramsChanged, expected.paramsChanged);
  EXPECT_EQ(actual.pathChanged, expected.pathChanged);
}

void ExpectShown(const Shown& actual, const Shown& expected) {
  EXPECT_EQ(actual.queue, expected.queue) << "Queue";
  EXPECT_EQ(actual.priority, expected.priority) << "Priority";
  EXPECT_EQ(actual.nextChannel, expected.nextChannel) << "Next Chan.";
  EXPECT_EQ(actual.enabled, expected.enabled) << "option boxes enabled";
  EXPECT_EQ(actual.channel, expected.channel) << "channel box";
}

// ---------------------------------------------------------------------------
// Options, caption and channel rules, one showing each.

const char* const Ding = "/sounds/DING.WAV";

// One showing of the editor: the slot, the actions inside the run (null for none) and the way it
// is closed. The expected states follow in the order they arise: at opening, just before closing
// and after closing.
struct RuleCase {
  const char* name;
  SlotCopy slot;
  std::function<void(TEdtBtnForm&)> operate;
  Closing closing;
  Shown shown;
  std::string captionBeforeClose;
  std::string channelBeforeClose;
  Outcome outcome;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// The caption and channel boxes, as controls to type into.
struct Boxes {
  static TControl* Caption(TEdtBtnForm& e) { return e.BtnCapt; }
  static TControl* Channel(TEdtBtnForm& e) { return e.ChnlSet; }
};
// Takes a function that finds the box, not the box itself, because the tables are built before any
// editor exists. The text is captured by value, as the action runs long after this call has
// returned.
auto TypeInto(TControl* (*box)(TEdtBtnForm&), std::string text) {
  return [box, text](TEdtBtnForm& e) { Retype(e, box(e), text); };
}
// Leaves the box empty with nothing typed in its place, the one state from which the editor
// restores a caption or channel of its own.
auto Empty(TControl* (*box)(TEdtBtnForm&)) {
  return [box](TEdtBtnForm& e) { TUserInput::ClearText(box(e)); };
}

const SlotCopy DingSlot{Ding, "DING", 2, 5};
const Shown DingShown{false, true, false, true, "2"};

const RuleCase RuleCases[] = {
    {"FreshSlotShowsDefaultOptionsAndReportsNothing",
     {"", Spaces12, 4, 3},
     nullptr,
     Closing::Enter,
     {false, true, false, true, "4"},
     Spaces12,
     "4",
     {mrOk, "", 5, 4, false, false}},
    {"FlagsThreeShownAndReturnedUnchanged",
     {Ding, "DING", 2, 3},
     nullptr,
     Closing::Enter,
     {false, false, true, true, "2"},
     "DING",
     "2",
     {mrOk, "DING", 3, 2, false, false}},
    {"ToggledOptionsBuildTheFlags",
     DingSlot,
     [](TEdtBtnForm& e) {
       // Flags 5 open with Queue and Next Chan. off and Priority on. Queue works inversely:
       // switching it on drops PlayClearQueue, so the result holds only the priority and channel
       // flags.
       TUserInput::Click(e.QueueOn);
       TUserInput::Click(e.LRChanl);
     },
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", PlayHighPriority | PlayLruChannel, 2, true, false}},
    {"LoopingSlotsOptionsAreFixed",
     {Ding, "DING", 2, 5, 0xFFFF},
     [](TEdtBtnForm& e) { TUserInput::Click(e.QueueOn); },
     Closing::Enter,
     {false, true, false, false, "2"},
     "DING",
     "2",
     {mrOk, "DING", 5, 2, false, false}},
    {"TimedSlotsOptionsAreFixed",
     {Ding, "DING", 6, 1, 0, 0x2A},
     [](TEdtBtnForm& e) { TUserInput::Click(e.HiPriOn); },
     Closing::Enter,
     {false, false, false, false, "6"},
     "DING",
     "6",
     {mrOk, "DING", 1, 6, false, false}},
    {"TwelveSpacesTypedMeanNoCaption",
     DingSlot,
     TypeInto(Boxes::Caption, Spaces12),
     Closing::Enter,
     DingShown,
     Spaces12,
     "2",
     {mrOk, "", 5, 2, false, false}},
    {"ThreeSpacesAreACaption",
     DingSlot,
     TypeInto(Boxes::Caption, "   "),
     Closing::Enter,
     DingShown,
     "   ",
     "2",
     {mrOk, "   ", 5, 2, false, false}},
    {"ThirteenthCharacterIsCut",
     DingSlot,
     TypeInto(Boxes::Caption, "ABCDEFGHIJKLM"),
     Closing::Enter,
     DingShown,
     "ABCDEFGHIJKL",
     "2",
     {mrOk, "ABCDEFGHIJKL", 5, 2, false, false}},
    {"CutKeepsWholeCharacters",
     DingSlot,
     TypeInto(Boxes::Caption, "Größenwahn-Ärger"),
     Closing::Enter,
     DingShown,
     "Größenwahn-Ä",
     "2",
     {mrOk, "Größenwahn-Ä", 5, 2, false, false}},
    {"EmptiedCaptionGetsBackTheOneItOpenedWith",
     DingSlot,
     Empty(Boxes::Caption),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, false, false}},
    {"EmptiedCaptionOfASlotWithoutOneMeansNone",
     {"", Spaces12, 1, 5},
     Empty(Boxes::Caption),
     Closing::Enter,
     {false, true, false, true, "1"},
     Spaces12,
     "1",
     {mrOk, "", 5, 1, false, false}},
    {"ChannelEightIsSetBack",
     DingSlot,
     TypeInto(Boxes::Channel, "8"),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, true, false}},
    {"ChannelTwelveIsSetBack",
     DingSlot,
     TypeInto(Boxes::Channel, "12"),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, true, false}},
    {"ChannelMinusOneIsSetBack",
     DingSlot,
     TypeInto(Boxes::Channel, "-1"),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, true, false}},
    {"ChannelLetterIsSetBack",
     DingSlot,
     TypeInto(Boxes::Channel, "x"),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, true, false}},
    {"EmptiedChannelIsSetBack",
     DingSlot,
     Empty(Boxes::Channel),
     Closing::Enter,
     DingShown,
     "DING",
     "2",
     {mrOk, "DING", 5, 2, true, false}},
    {"TypedChannelSixIsTaken",
     DingSlot,
     TypeInto(Boxes::Channel, "6"),
     Closing::Enter,
     DingShown,
     "DING",
     "6",
     {mrOk, "DING", 5, 6, true, false}},
    {"PickedChannelThreeIsTaken",
     DingSlot,
     [](TEdtBtnForm& e) { TUserInput::PickItem(e.ChnlSet, 3); },
     Closing::Enter,
     DingShown,
     "DING",
     "3",
     {mrOk, "DING", 5, 3, true, false}},
    {"EscStillRunsTheCloseHandler",
     {"", Spaces12, 4, 3},
     [](TEdtBtnForm& e) { TUserInput::PickItem(e.ChnlSet, 6); },
     Closing::Esc,
     {false, true, false, true, "4"},
     Spaces12,
     "6",
     {mrCancel, "", 5, 6, true, false}},
    {"CancelButtonStillRunsTheCloseHandler",
     {"", Spaces12, 4, 3},
     [](TEdtBtnForm& e) { TUserInput::PickItem(e.ChnlSet, 6); },
     Closing::ClickCancel,
     {false, true, false, true, "4"},
     Spaces12,
     "6",
     {mrCancel, "", 5, 6, true, false}},
    {"ClosingTheWindowIsCancel",
     {"", Spaces12, 4, 3},
     nullptr,
     Closing::WindowClose,
     {false, true, false, true, "4"},
     Spaces12,
     "4",
     {mrCancel, "", 5, 4, false, false}},
    {"OkButtonClickIsOk",
     DingSlot,
     TypeInto(Boxes::Caption, "Gong"),
     Closing::ClickOk,
     DingShown,
     "Gong",
     "2",
     {mrOk, "Gong", 5, 2, false, false}},
};

class EditorRules : public EditorFixture, public ::testing::TestWithParam<RuleCase> {};

TEST_P(EditorRules, ShowsAndReturnsTheSlotCopy) {
  const RuleCase& c = GetParam();
  const Outcome outcome = ShowEditor(c.slot, c.operate, c.closing);
  // The saved caption is the one handed over, twelve-space mark included, not the empty text
  // returned at the end.
  EXPECT_EQ(savedAtOpen_, c.slot.caption);
  ExpectShown(shown_, c.shown);
  EXPECT_EQ(captionBeforeClose_, c.captionBeforeClose);
  EXPECT_EQ(channelBeforeClose_, c.channelBeforeClose);
  ExpectOutcome(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorRules, ::testing::ValuesIn(RuleCases),
                         [](const auto& each) { return std::string(each.param.name); });

// ---------------------------------------------------------------------------
// Choosing a wave file. "@" in a path stands for the fixture's folder, which
// holds real files of these names.

class SoundFolder {
 public:
  SoundFolder() {
    root_ =
        std::filesystem::temp_directory_path() / ("jingler-dialogs-" + std::to_string(::getpid()));
    for (const char* name : {"DING.WAV", "applause.wav", "gong", ".hidden.wav",
                             "Fanfare_for_the_common_man.wav", "take.2.wav", "v1.2/DING"}) {
      const std::filesystem::path file = root_ / name;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << "RIFF";
    }
  }
  ~SoundFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string Expand(const std::string& text) const {
    std::string out = text;
    if (const auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, root_.string());
    return out;
  }

 private:
  std::filesystem::path root_;
};

// The file dialog's settings as its handler saw them, copied so they can be checked after the run.
// The tests fill it by position, so the order of the fields matters.
struct Dialog {
  std::string title, filter, defaultExt, fileName, initialDir;
  TOpenOptions options = 0;
};

enum class Target { Path, Label };

struct FileCase {
  const char* name;
  SlotCopy slot;
  Target target;
  std::optional<std::string> chosen;  // nullopt: the operator cancels
  std::string caption;                // in the caption box after the choice
  // The chosen file's folder without its name; empty after a cancelled first dialog, since a new
  // editor has no folder yet.
  std::string initialDir;             // for the next file dialog
  bool pathChanged;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase FileCases[] = {
    {"ChosenFileNamesTheCaption", {"", Spaces12, 0}, Target::Path, "@/DING.WAV", "DING", "@", true},
    {"LabelDoubleClickChoosesToo",
     {"", Spaces12, 0},
     Target::Label,
     "@/DING.WAV",
     "DING",
     "@",
     true},
    {"LowerCaseWave",
     {"@/DING.WAV", "OLD", 1},
     Target::Path,
     "@/applause.wav",
     "applause",
     "@",
     true},
    {"NameWithoutDotKeepsTheCaption",
     {"@/DING.WAV", "OLD", 1},
     Target::Path,
     "@/gong",
     "OLD",
     "@",
     true},
    {"NameBeginningWithDotKeepsTheCaption",
     {"@/DING.WAV", "OLD", 1},
     Target::Path,
     "@/.hidden.wav",
     "OLD",
     "@",
     true},
    {"NoDotForASlotWithoutCaptionMeansNone",
     {"", Spaces12, 0},
     Target::Path,
     "@/gong",
     Spaces12,
     "@",
     true},
    {"LongNameIsCutToTwelve",
     {"", Spaces12, 0},
     Target::Path,
     "@/Fanfare_for_the_common_man.wav",
     "Fanfare_for_",
     "@",
     true},
    {"OnlyUpToTheFirstDot", {"", Spaces12, 0}, Target::Path, "@/take.2.wav", "take", "@", true},
    {"DotInTheFolderIsNotTheName",
     {"@/DING.WAV", "OLD", 1},
     Target::Path,
     "@/v1.2/DING",
     "OLD",
     "@/v1.2",
     true},
    {"FileAtTheRoot", {"", Spaces12, 0}, Target::Path, "/DING.WAV", "DING", "/", true},
    {"CancelledDialogChangesNothing",
     {"@/DING.WAV", "OLD", 1},
     Target::Path,
     std::nullopt,
     "OLD",
     "",
     false},
};

class EditorFile : public EditorFixture, public ::testing::TestWithParam<FileCase> {
 protected:
  SoundFolder folder_;
};

TEST_P(EditorFile, ChoosesAPathAndCaption) {
  const FileCase& c = GetParam();
  SlotCopy slot = c.slot;
  slot.path = folder_.Expand(slot.path);
  const std::optional<std::string> chosen = c.chosen ? std::optional(folder_.Expand(*c.chosen))
                                                     : std::nullopt;

  Dialog seen;
  int asked = 0;
  TUserInput::AnswerFileDialogs([&](const TOpenDialog& d) {
    ++asked;
    seen = {d.Title, d.Filter, d.DefaultExt, d.FileName, d.InitialDir, d.Options};
    return chosen;
  });
  std::string pathAfterChoice, captionAfterChoice;
  const Outcome outcome = ShowEditor(
      slot,
      [&](TEdtBtnForm& e) {
        TUserInput::DoubleClick(c.target == Target::Path ? static_cast<TControl*>(e.FilePth)
                                                         : e.Label3);
        pathAfterChoice = e.FilePth->Caption();
        captionAfterChoice = e.BtnCapt->Text();
      },
      Closing::Enter);

  ASSERT_EQ(asked, 1);
  EXPECT_EQ(seen.title, "Load Wave File");
  // Every kind at once first, the filter in force; then waves, and the other
  // kinds the mixer reads one by one.
  EXPECT_EQ(seen.filter.rfind("Sound files|*.WAV;", 0), 0u) << seen.filter;
  const std::string first = seen.filter.substr(0, seen.filter.find('|', 12));
  for (const char* pattern : {";*.flac", ";*.aiff;*.aif;*.aifc", ";*.ogg"})
    EXPECT_NE(first.find(pattern), std::string::npos) << pattern << " in " << first;
  EXPECT_NE(seen.filter.find("|Wave (.WAV)|*.WAV|"), std::string::npos) << seen.filter;
  EXPECT_NE(seen.filter.find("|FLAC (Free Lossless Audio Codec)|*.flac|"), std::string::npos);
  EXPECT_NE(seen.filter.find("|AIFF (Apple/SGI)|*.aiff;*.aif;*.aifc|"), std::string::npos);
  EXPECT_EQ(seen.filter.find("|*.wav"), std::string::npos) << "waves come once";
  EXPECT_EQ(seen.filter.substr(seen.filter.size() - 12), "|All files|*");
  EXPECT_EQ(seen.defaultExt, "WAV");
  EXPECT_EQ(seen.options & (ofPathMustExist | ofFileMustExist), ofPathMustExist | ofFileMustExist);
  EXPECT_EQ(seen.fileName, slot.path) << "the dialog is seeded with the current path";

  EXPECT_EQ(pathAfterChoice, chosen.value_or(slot.path));
  EXPECT_EQ(captionAfterChoice, c.caption);
  EXPECT_EQ(Editor().OpenDialog1->InitialDir, folder_.Expand(c.initialDir));
  EXPECT_EQ(Editor().FilePth->Caption(), chosen.value_or(slot.path));
  EXPECT_EQ(outcome.pathChanged, c.pathChanged);
  EXPECT_FALSE(outcome.paramsChanged);
  EXPECT_EQ(outcome.caption, c.caption == Spaces12 ? "" : c.caption);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorFile, ::testing::ValuesIn(FileCases),
                         [](const auto& each) { return std::string(each.param.name); });

class EditorFileMemory : public EditorFixture, public ::testing::Test {
 protected:
  SoundFolder folder_;
};

// The folder of the last file chosen carries over to the next showing, and a
// path far longer than the old 79-character limit seeds the dialog whole.
TEST_F(EditorFileMemory, NextDialogStartsInTheLastFolderAndGetsTheWholePath) {
  const std::string longPath = "/" + std::string(120, 'p') + "/" + std::string(60, 'q') + ".wav";
  std::vector<Dialog> seen;
  std::vector<std::optional<std::string>> answers{folder_.Expand("@/DING.WAV"), std::nullopt,
                                                  std::nullopt};
  TUserInput::AnswerFileDialogs([&](const TOpenDialog& d) {
    seen.push_back({d.Title, d.Filter, d.DefaultExt, d.FileName, d.InitialDir, d.Options});
    return answers.at(seen.size() - 1);
  });
  const auto chooseFile = [](TEdtBtnForm& e) { TUserInput::DoubleClick(e.FilePth); };

  // Channel picked first: coming back from the file dialog must not reset it.
  const Outcome first = ShowEditor(
      {longPath, "LONG", 5},
      [&](TEdtBtnForm& e) {
        TUserInput::PickItem(e.ChnlSet, 3);
        chooseFile(e);
      },
      Closing::Enter);
  EXPECT_TRUE(first.pathChanged);
  EXPECT_TRUE(first.paramsChanged);
  EXPECT_EQ(first.channel, 3);
  // Each showing starts afresh: the earlier showing's changes are not reported.
  const Outcome second = ShowEditor({"", Spaces12, 1}, chooseFile, Closing::Enter);
  EXPECT_FALSE(second.pathChanged);
  EXPECT_FALSE(second.paramsChanged);
  ShowEditor({longPath, "LONG", 5}, chooseFile, Closing::Esc);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].fileName, longPath);
  EXPECT_EQ(seen[0].initialDir, "");
  EXPECT_EQ(seen[1].fileName, "");
  EXPECT_EQ(seen[1].initialDir, folder_.Expand("@"));
  EXPECT_EQ(seen[2].fileName, longPath);
  EXPECT_EQ(seen[2].initialDir, folder_.Expand("@"));
}

// ---------------------------------------------------------------------------
// CLEAR and its confirmation.

struct ClearCase {
  const char* name;
  SlotCopy slot;
  std::function<void(TEdtBtnForm&)> before;  // done before CLEAR
  Closing confirmation;                      // how the confirmation is answered
  std::string path;                          // FilePth after CLEAR
  std::string emptiedCaption;                // the caption box, emptied after CLEAR
  Shown shown;                               // the boxes after CLEAR
  Outcome outcome;                           // after OK in the editor
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

const ClearCase ClearCases[] = {
    {"ConfirmedForALoopingSlot",
     {Ding, "DING", 4, 3, 0xFFFF},
     nullptr,
     Closing::Enter,
     "",
     Spaces12,
     {false, true, false, false, "0"},
     {mrOk, "", 5, 0, true, true}},
    {"ConfirmedForTheTimedSlot",
     {Ding, "DING", 6, 2, 0, 0x2A},
     nullptr,
     Closing::ClickOk,
     "",
     Spaces12,
     {false, true, false, false, "0"},
     {mrOk, "", 5, 0, true, true}},
    {"ConfirmedForAPlainSlot",
     {Ding, "DING", 2, 0},
     nullptr,
     Closing::Enter,
     "",
     Spaces12,
     {false, true, false, true, "0"},
     {mrOk, "", 5, 0, true, true}},
    {"AnsweredWithEsc",
     {Ding, "DING", 4, 3},
     nullptr,
     Closing::Esc,
     Ding,
     "DING",
     {false, false, true, true, "4"},
     {mrOk, "DING", 3, 4, false, false}},
    {"AnsweredWithCancel",
     {Ding, "DING", 4, 3},
     nullptr,
     Closing::ClickCancel,
     Ding,
     "DING",
     {false, false, true, true, "4"},
     {mrOk, "DING", 3, 4, false, false}},
    {"CancelledClearKeepsEarlierChanges",
     {Ding, "DING", 4, 3},
     [](TEdtBtnForm& e) { TUserInput::PickItem(e.ChnlSet, 3); },
     Closing::Esc,
     Ding,
     "DING",
     {false, false, true, true, "3"},
     {mrOk, "DING", 3, 3, true, false}},
};

class EditorClear : public EditorFixture, public ::testing::TestWithParam<ClearCase> {};

TEST_P(EditorClear, ClearsOnlyWhenConfirmed) {
  const ClearCase& c = GetParam();
  int confirmations = 0;
  std::string path, emptiedCaption;
  Shown afterClear{};
  const Outcome outcome = ShowEditor(
      c.slot,
      [&](TEdtBtnForm& e) {
        if (c.before) c.before(e);
        // Must come before the click on CLEAR, which returns only after the confirmation has been
        // answered. This modal run is nested in the editor's own.
        TUserInput::WhenModal([&](TForm& form) {
          ++confirmations;
          EXPECT_EQ(&form, ConfClear);
          CloseDialog(form, ConfClear->BitBtn1, ConfClear->BitBtn2, c.confirmation);
        });
        TUserInput::Click(e.ClearBtn);
        // The path and the boxes are read before the caption is emptied, so they show the effect
        // of CLEAR alone.
        path = e.FilePth->Caption();
        afterClear = Seen();
        // Emptying the box shows which caption the editor falls back to: the mark after a
        // confirmed clear, "DING" after a refused one.
        TUserInput::ClearText(e.BtnCapt);
        emptiedCaption = e.BtnCapt->Text();
      },
      Closing::Enter);

  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(path, c.path);
  EXPECT_EQ(emptiedCaption, c.emptiedCaption);
  ExpectShown(afterClear, c.shown);
  ExpectOutcome(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorClear, ::testing::ValuesIn(ClearCases),
                         [](const auto& each) { return std::string(each.param.name); });

// ---------------------------------------------------------------------------
// Typing a caption where the program has just set one: the caret starts in
// front of it; and text put into the twelve-space mark, wherever the caret
// is, replaces the whole mark.

enum class Before { Nothing, Clear, ChooseFile };

struct TypingCase {
  const char* name;
  SlotCopy slot;
  Before before;
  double clickAt;  // where the caption box is clicked, left 0 to right 1; -1: focus only
  std::string typed;
  std::string caption;  // in the caption box after the typing
};
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

const TypingCase TypingCases[] = {
    {"IntoAFreshSlotsMark", {"", Spaces12, 0}, Before::Nothing, -1, "Gong", "Gong"},
    {"AfterClear", DingSlot, Before::Clear, -1, "Bell", "Bell"},
    {"InFrontOfTheFilesName", {"", Spaces12, 0}, Before::ChooseFile, -1, "Big ", "Big DING"},
    {"PastTwelveCharacters",
     {"", Spaces12, 0},
     Before::Nothing,
     -1,
     "ABCDEFGHIJKLMN",
     "ABCDEFGHIJKL"},
    {"ClickAtTheMarksStart", {"", Spaces12, 0}, Before::Nothing, 0.02, "Hello", "Hello"},
    {"ClickInTheMarksMiddle", {"", Spaces12, 0}, Before::Nothing, 0.5, "Hello", "Hello"},
    {"ClickAtTheMarksEnd", {"", Spaces12, 0}, Before::Nothing, 0.98, "Hello", "Hello"},
    // A blank alone is no caption: the mark stays until a letter comes.
    {"ABlankFirst", {"", Spaces12, 0}, Before::Nothing, 0.5, " x", "x"},
    // A caption of the operator's own is edited where the caret is.
    {"ClickIntoACaption", DingSlot, Before::Nothing, 0.98, "!", "DING!"},
};

class EditorTyping : public EditorFixture, public ::testing::TestWithParam<TypingCase> {
 protected:
  SoundFolder folder_;
};

TEST_P(EditorTyping, TypedTextBecomesTheCaption) {
  const TypingCase& c = GetParam();
  // Installed for each case, though only those that choose a file open the dialog.
  TUserInput::AnswerFileDialogs(
      [&](const TOpenDialog&) { return std::optional(folder_.Expand("@/DING.WAV")); });
  const Outcome outcome = ShowEditor(
      c.slot,
      [&](TEdtBtnForm& e) {
        if (c.before == Before::Clear) {
          // Answers the confirmation with Enter, and so confirms it. It has to be waiting before
          // CLEAR is clicked.
          TUserInput::WhenModal([](TForm& form) { TUserInput::PressKey(&form, VK_RETURN); });
          TUserInput::Click(e.ClearBtn);
        }
        if (c.before == Before::ChooseFile) TUserInput::DoubleClick(e.FilePth);
        // Focus goes to the box only after the clear or file choice has set its text, so the
        // typing meets the caret as the program left it.
        e.BtnCapt->SetFocus();
        // A negative position means no click, which leaves the caret where focusing put it.
        if (c.clickAt >= 0) TUserInput::ClickAt(e.BtnCapt, c.clickAt);
        TUserInput::Type(e.BtnCapt, c.typed);
      },
      Closing::Enter);
  // The box must already show the caption while the dialog is open; closing with Enter must not
  // alter it.
  EXPECT_EQ(captionBeforeClose_, c.caption);
  EXPECT_EQ(outcome.caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorTyping, ::testing::ValuesIn(TypingCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
