// Config. -> Save and Load through the window: what a board keeps, what a
// load replaces, what it refuses, and when the window asks about changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "BoardFile.h"
#include "MainWindowFixture.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace fs = std::filesystem;

namespace {

// Everything a board keeps, as the window and the slot table show it.
struct Shown {
  std::array<std::string, SlotCount> paths, captions;
  std::array<bool, SlotCount> enabled{}, loops{}, waves{};
  std::array<int16_t, SlotCount> channels{};
  std::array<uint32_t, SlotCount> flags{};
  std::array<uint16_t, SlotCount> loopCounts{};
  std::array<MixWindowHandle, SlotCount> notify{};
  std::string timedText, pauseText;
  int16_t timed = 0, rate = 0, stereo = 0;
  uint16_t pause = 0;
  int rateItem = 0;
  bool stereoBox = false;
  bool operator==(const Shown&) const = default;
};

Shown Read(TJingler& w) {
  Shown s;
  for (int i = 0; i < SlotCount; ++i) {
    s.paths[i] = Slots[i].WavePath;
    s.captions[i] = w.PlayButton(i)->Caption();
    s.enabled[i] = w.PlayButton(i)->Enabled();
    s.loops[i] = w.LoopBox(i)->Checked();
    s.waves[i] = Slots[i].Play.Wave != 0;
    s.channels[i] = Slots[i].Play.Channel;
    s.flags[i] = Slots[i].Play.Flags;
    s.loopCounts[i] = Slots[i].Play.Loops;
    s.notify[i] = Slots[i].Play.NotifyWnd;
  }
  s.timedText = w.LoopChnl->Text();
  s.pauseText = w.LoopTime->Text();
  s.timed = TimedSlot;
  s.pause = LoopDelayMs;
  s.rate = CurrentRate;
  s.stereo = CurrentChannels;
  s.rateItem = MixerSet->PbackRate->ItemIndex();
  s.stereoBox = MixerSet->StereoOn->Checked();
  return s;
}

fs::path Folder(const std::string& name) {
  const fs::path dir = fs::path(TestDir()) / ("flow-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir / "waves");
  return dir;
}

class BoardFlow : public MainWindowTest {
 public:
  // Unless a test says otherwise, the question about changes is answered
  // Discard, so that a test goes on where a person would be asked.
  void SetUp() override {
    MainWindowTest::SetUp();
    CatchQuestions(1);
  }
  void TearDown() override {
    TUserInput::AnswerQuestions(nullptr);
    MainWindowTest::TearDown();
  }

  // The next file dialog answers `path` (nullopt: Cancel); the dialog's
  // title is recorded.
  void AnswerFile(std::optional<std::string> path) {
    TUserInput::AnswerFileDialogs([this, path](const TOpenDialog& d) {
      dialogTitles.push_back(d.Title);
      return path;
    });
  }
  // The clear confirmation, if asked, answers `ok`.
  void AnswerClear(bool ok) {
    TUserInput::WhenModal([this, ok](TForm& form) {
      EXPECT_EQ(&form, ConfClear);
      ++clearAsked;
      TUserInput::Click(ok ? ConfClear->BitBtn1 : ConfClear->BitBtn2);
    });
  }
  void CatchMessages() {
    TUserInput::AnswerMessages([this](const std::string& text) { messages.push_back(text); });
  }
  void CatchQuestions(int answer) {
    TUserInput::AnswerQuestions([this, answer](const std::string& text) {
      questions.push_back(text);
      return answer;
    });
  }
  void Save(const fs::path& path) {
    AnswerFile(path.string());
    W().Save1->Click();
  }
  void Load(const fs::path& path, bool confirm = true) {
    AnswerFile(path.string());
    if (AnySound()) AnswerClear(confirm);
    W().LoadCfg->Click();
  }
  static bool AnySound() {
    for (const SoundSlot& s : Slots)
      if (!s.WavePath.empty()) return true;
    return false;
  }
  void ClearAll() {
    AnswerClear(true);
    W().Clear1->Click();
  }
  // A wave per slot in `dir`/waves, each slot given it as an edit would.
  void FillAll(const fs::path& dir) {
    for (int i = 0; i < SlotCount; ++i) {
      TestWave wave;
      wave.Rate = SessionRate();
      const std::string path = (dir / "waves" / ("w" + std::to_string(i + 1) + ".wav")).string();
      fs::rename(WriteTestWave("tmp.wav", wave), path);
      Slots[i].WavePath = path;
      OpenSlotWave(i, nullptr);
      W().PlayButton(i)->SetCaption("Take " + std::to_string(i + 1));
      W().PlayButton(i)->SetEnabled(true);
    }
  }

  std::vector<std::string> dialogTitles, messages, questions;
  int clearAsked = 0;
};

}  // namespace

// A set-up saved, cleared and loaded again comes back whole.
TEST_F(BoardFlow, RoundTrip) {
  struct Row {
    const char* name;
    std::function<void(BoardFlow&, const fs::path&)> setUp;
  } rows[] = {
      {"all empty", [](BoardFlow&, const fs::path&) {}},
      {"all eight full with mixed options",
       [](BoardFlow& t, const fs::path& dir) {
         t.FillAll(dir);
         for (int i = 0; i < SlotCount; ++i) {
           Slots[i].Play.Channel = static_cast<int16_t>((i * 3) % 8);
           Slots[i].Play.Flags = (i % 2 ? 0u : PlayClearQueue) | (i % 3 ? PlayHighPriority : 0u) |
                                 (i == 6 ? PlayLruChannel : 0u);
         }
         t.SetLoop(1, true);
         t.SetLoop(4, true);
         t.ChooseTimed("3");
         t.W().SecsUpClick(nullptr);
         t.W().TenthsUpClick(nullptr);
       }},
      {"timed slot at 60.0 s",
       [](BoardFlow& t, const fs::path& dir) {
         t.FillAll(dir);
         t.ChooseTimed("8");
         for (int k = 0; k < 60; ++k) t.W().SecsUpClick(nullptr);
       }},
      {"22 kHz stereo",
       [](BoardFlow& t, const fs::path& dir) {
         t.W().ConfigureMixer(22, 2);
         MixerSet->PbackRate->SetItemIndex(1);
         MixerSet->StereoOn->SetChecked(true);
         t.FillAll(dir);
       }},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path dir = Folder("roundtrip" + std::to_string(n++));
    // Each row starts as the program does.
    ClearAll();
    W().ConfigureMixer(11, 1);
    MixerSet->PbackRate->SetItemIndex(0);
    MixerSet->StereoOn->SetChecked(false);
    row.setUp(*this, dir);
    const Shown before = Read(W());

    Save(dir / "show");  // the suffix is added
    ASSERT_TRUE(fs::exists(dir / "show.jingler"));
    ClearAll();
    W().ConfigureMixer(44, 1);
    CatchMessages();
    Load(dir / "show.jingler");
    EXPECT_EQ(messages, std::vector<std::string>{});
    messages.clear();
    TUserInput::AnswerMessages(nullptr);
    EXPECT_TRUE(Read(W()) == before);
    EXPECT_EQ(W().Caption(), "Jingler - show");
  }
  EXPECT_EQ(dialogTitles.front(), "Save Board");
  EXPECT_EQ(dialogTitles.back(), "Load Board");
}

// Slot 5's wave is gone: it keeps its caption and path and shows as missing;
// the other seven load and play; one box names slot 5 and why.
TEST_F(BoardFlow, MissingWaveInSlotFive) {
  const fs::path dir = Folder("missing");
  FillAll(dir);
  Save(dir / "show.jingler");
  fs::remove(dir / "waves" / "w5.wav");
  ClearAll();
  CatchMessages();
  Load(dir / "show.jingler");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Slot 5: " + (dir / "waves" / "w5.wav").string()), std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[0].find("Slot 4"), std::string::npos);
  for (int i = 0; i < SlotCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(W().PlayButton(i)->Caption(), "Take " + std::to_string(i + 1));
    EXPECT_EQ(Slots[i].Play.Wave != 0, i != 4);
    EXPECT_EQ(W().PlayButton(i)->Font().Color == clGrayText, i == 4);
  }
  EXPECT_EQ(Slots[4].WavePath, (dir / "waves" / "w5.wav").string());
  EXPECT_EQ(W().PlayButton(4)->Hint(), "Play slot 5 (key 5)\nMissing: " + (dir / "waves" / "w5.wav").string());
  for (int i = 0; i < SlotCount; ++i) {
    ClearRecordedMixCalls();
    const Calls play = PlayCalls(i);
    TUserInput::PressKey(&W(), VK_0 + 1 + i);
    EXPECT_EQ(RecordedMixCallTexts(), play) << i;
  }
}

// A board that cannot be read changes nothing, asks no confirmation and
// says why.
TEST_F(BoardFlow, UnreadableBoardChangesNothing) {
  const fs::path dir = Folder("unreadable");
  FillAll(dir);
  std::ofstream(dir / "bad.jingler") << "{\"jingler_board\": 1,\n  \"slots\": [}\n";
  const Shown before = Read(W());
  CatchMessages();
  AnswerFile((dir / "bad.jingler").string());
  W().LoadCfg->Click();
  EXPECT_EQ(clearAsked, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("line 2, column"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("Nothing was changed"), std::string::npos);
  EXPECT_TRUE(Read(W()) == before);
  EXPECT_EQ(W().Caption(), "Jingler");
}

// Cancel in the file dialog or in the clear confirmation changes nothing.
TEST_F(BoardFlow, CancelChangesNothing) {
  const fs::path dir = Folder("cancel");
  Save(dir / "empty.jingler");
  FillAll(dir);
  const Shown before = Read(W());
  ClearRecordedMixCalls();
  CatchQuestions(1);  // Discard the changes since the save
  AnswerFile(std::nullopt);
  W().LoadCfg->Click();
  Load(dir / "empty.jingler", /*confirm=*/false);
  EXPECT_EQ(clearAsked, 1);
  EXPECT_TRUE(Read(W()) == before);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{});
}

// The question about changes: only once a board was loaded or saved, only
// when something changed since, and Cancel keeps the window open.
TEST_F(BoardFlow, UnsavedChanges) {
  const fs::path dir = Folder("changes");
  auto closes = [this] {
    bool canClose = false;
    W().FormCloseQuery(nullptr, canClose);
    return canClose;
  };
  // A run that never touched a board never asks.
  CatchQuestions(2);
  W().PlayButton(0)->SetCaption("Changed");
  EXPECT_TRUE(closes());
  EXPECT_EQ(questions, std::vector<std::string>{});

  Save(dir / "show.jingler");
  EXPECT_TRUE(closes());
  EXPECT_EQ(questions, std::vector<std::string>{}) << "nothing changed since the save";

  struct Row {
    const char* name;
    std::function<void(BoardFlow&)> change;
  } rows[] = {
      {"caption", [](BoardFlow& t) { t.W().PlayButton(2)->SetCaption("New"); }},
      {"loop box", [](BoardFlow& t) { t.SetLoop(3, true); }},
      {"timed slot", [](BoardFlow& t) { t.ChooseTimed("5"); }},
      {"pause", [](BoardFlow& t) { t.W().TenthsUpClick(nullptr); }},
      {"mixer settings", [](BoardFlow& t) { t.W().ConfigureMixer(22, 1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Save(dir / "show.jingler");
    row.change(*this);
    questions.clear();
    CatchQuestions(2);  // Cancel
    EXPECT_FALSE(closes());
    EXPECT_EQ(questions, std::vector<std::string>{"Save changes to the board?"});
  }
  // Save writes the board and lets the window close; Discard only closes.
  const Board changed = W().Boards->ReadWindow();
  CatchQuestions(0);
  EXPECT_TRUE(closes());
  const std::optional<LoadedBoard> onDisk = ReadBoardFile((dir / "show.jingler").string(), nullptr);
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->Setup, changed);
  W().ConfigureMixer(44, 2);
  CatchQuestions(1);
  EXPECT_TRUE(closes());
  // Load asks too, and Cancel there keeps everything.
  CatchQuestions(2);
  questions.clear();
  dialogTitles.clear();
  W().LoadCfg->Click();
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(dialogTitles, std::vector<std::string>{});
}

// A failed save tells what failed and leaves the old file whole.
TEST_F(BoardFlow, FailedSaveKeepsTheOldFile) {
  const fs::path dir = Folder("failedsave");
  Save(dir / "show.jingler");
  std::ifstream in(dir / "show.jingler");
  const std::string before((std::istreambuf_iterator<char>(in)), {});
  CatchMessages();
  Save(dir / "gone" / "show.jingler");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("no longer exists"), std::string::npos) << messages[0];
  EXPECT_EQ(W().Caption(), "Jingler - show");
  std::ifstream again(dir / "show.jingler");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
}

// The caption names the board; without one it is the program's alone.
TEST_F(BoardFlow, CaptionNamesTheBoard) {
  const fs::path dir = Folder("caption");
  W().ShowSoundOutput();
  EXPECT_EQ(W().Caption(), "Jingler");
  Save(dir / "Friday show.jingler");
  EXPECT_EQ(W().Caption(), "Jingler - Friday show");
}

// Sound files dropped on slot 3's play button fill slots 3, 4, ... as the
// editor would: caption from the file name, channel and options kept.
TEST_F(BoardFlow, DroppedSoundFilesFillSlotsFromTheOneDroppedOn) {
  const fs::path dir = Folder("drop");
  TestWave wave;
  wave.Rate = SessionRate();
  std::vector<std::string> paths;
  for (const char* name : {"Fanfare.long.wav", "a-very-long-file-name.wav", ".hidden.wav"}) {
    paths.push_back((dir / name).string());
    fs::rename(WriteTestWave("drop.wav", wave), paths.back());
  }
  W().PlayButton(4)->SetCaption("Kept");
  Slots[3].Play.Channel = 6;
  Slots[3].Play.Flags = PlayLruChannel;
  TUserInput::DropFiles(W().PlayButton(2), paths);
  EXPECT_EQ(W().PlayButton(2)->Caption(), "Fanfare");
  EXPECT_EQ(W().PlayButton(3)->Caption(), "a-very-long-");
  EXPECT_EQ(W().PlayButton(4)->Caption(), "Kept");  // ".hidden" gives none
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(Slots[i].WavePath, paths[i - 2]);
    EXPECT_NE(MixWaveHandle{Slots[i].Play.Wave}, 0u);
    EXPECT_TRUE(W().PlayButton(i)->Enabled());
  }
  EXPECT_EQ(Slots[3].Play.Channel, 6);
  EXPECT_EQ(uint32_t{Slots[3].Play.Flags}, PlayLruChannel);
  EXPECT_EQ(Slots[5].WavePath, "");

  // From slot 8 only one fits.
  TUserInput::DropFiles(W().PlayButton(7), paths);
  EXPECT_EQ(Slots[7].WavePath, paths[0]);
}

// Under the safety lock a drop, a board from outside and the menu are all
// refused; a refused drop beeps.
TEST_F(BoardFlow, SafetyLockRefusesBoardsAndDrops) {
  const fs::path dir = Folder("lock");
  Save(dir / "show.jingler");
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string sound = WriteTestWave("locked.wav", wave);
  W().Safety1->Click();
  EXPECT_FALSE(W().Config1->Enabled());
  const Shown before = Read(W());
  const int beeps = TUserInput::Beeps();
  TUserInput::DropFiles(W().PlayButton(0), {sound});
  TUserInput::DropFiles(W().QuBtn, {(dir / "show.jingler").string()});
  W().OpenBoard((dir / "show.jingler").string());
  EXPECT_EQ(TUserInput::Beeps(), beeps + 3);
  EXPECT_TRUE(Read(W()) == before);
  EXPECT_EQ(clearAsked, 0);

  // Unlocked, the board dropped anywhere on the window loads.
  W().Safety1->Click();
  TUserInput::DropFiles(W().PlayButton(0), {sound});
  EXPECT_EQ(Slots[0].WavePath, sound);
  AnswerClear(true);
  TUserInput::DropFiles(W().QuBtn, {(dir / "show.jingler").string()});
  EXPECT_EQ(clearAsked, 1);
  EXPECT_EQ(Slots[0].WavePath, "");
  // A sound file dropped beside the slots is refused.
  TUserInput::DropFiles(W().QuBtn, {sound});
  EXPECT_EQ(TUserInput::Beeps(), beeps + 4);
}
