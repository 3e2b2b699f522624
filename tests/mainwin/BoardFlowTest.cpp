// Config. -> Save and Load through the window: what a board keeps, what a
// load replaces, what it refuses, and when the window asks about changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "BoardFile.h"
#include "MainWindowFixture.h"
#include "MixerNotices.h"
#include "OutputChoice.h"
#include "SlotLevels.h"
#include "SlotLoads.h"
#include "TApplication.h"
#include "TProgressDialog.h"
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
  std::array<float, SlotCount> levels{};
  std::array<uint32_t, SlotCount> fadeMs{};
  float master = 0;
  uint32_t fadeAllMs = 0;
  bool limiter = false;
  std::string output, cue;
  bool cueOn = false;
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
  for (int i = 0; i < SlotCount; ++i) {
    s.levels[i] = SlotLevel(i);
    s.fadeMs[i] = SlotFadeMs(i);
  }
  s.master = MasterLevel();
  s.fadeAllMs = FadeAllMs();
  s.limiter = LimiterOn();
  s.output = OutputDevice();
  s.cueOn = CueOutputOn();
  s.cue = CueDevice();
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
    // However long a load takes here, its progress dialog comes only when
    // a test asks for it.
    W().Boards->SetProgressAfter(0);
  }
  void TearDown() override {
    HoldMixerNotices(false);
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
    WaitForLoads();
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

  // Starts loading the board at `path` (the clear confirmation, if asked,
  // answered OK) with the mixer's notices held: no wave lands until the
  // test delivers them.
  void BeginHeldLoad(const fs::path& path) {
    HoldMixerNotices(true);
    AnswerFile(path.string());
    if (AnySound()) AnswerClear(true);
    W().LoadCfg->Click();
  }
  // A board in `dir`: slots 1-4 short waves, slot 5 a wave that is gone,
  // slots 6-8 long ones (they are still loading when the short ones have
  // landed, as far as a test can tell).
  fs::path ShortAndLongBoard(const fs::path& dir) {
    for (int i = 0; i < SlotCount; ++i) {
      TestWave wave;
      wave.Rate = i < 5 ? SessionRate() : 44100;
      wave.Channels = i < 5 ? 1 : 2;
      wave.Frames = i < 5 ? 1102 : 44100 * 30;
      const fs::path path = dir / "waves" / ("w" + std::to_string(i + 1) + ".wav");
      fs::rename(WriteTestWave("tmp.wav", wave), path);
      Slots[i].WavePath = path.string();
      W().PlayButton(i)->SetCaption("Take " + std::to_string(i + 1));
    }
    Save(dir / "show.jingler");
    fs::remove(dir / "waves" / "w5.wav");
    return dir / "show.jingler";
  }
  // Delivers the mixer's notices until slots 1-4 and 5 have ended.
  static void DeliverUntilShortOnesEnded() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto shortOnesEnded = [] {
      for (int i = 0; i < 5; ++i)
        if (SlotLoading(i)) return false;
      return true;
    };
    while (!shortOnesEnded() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MixDeliverNotices();
    }
    ASSERT_TRUE(shortOnesEnded());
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
      {"levels, fade times and the limiter",
       [](BoardFlow& t, const fs::path& dir) {
         t.FillAll(dir);
         SetSlotLevel(0, -12.0f);
         SetSlotLevel(5, MixLevelOff);
         SetSlotLevel(7, 6.5f);
         SetSlotFadeMs(2, 3000);
         SetMasterLevel(-3.0f);
         SetFadeAllMs(5000);
         SetLimiterOn(true);
       }},
      {"the output and cue output devices",
       [](BoardFlow& t, const fs::path& dir) {
         t.FillAll(dir);
         ChooseOutputDevice("house");
         ChooseCueDevice(true, "phones");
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
    ResetLevels();
    ChooseOutputDevice("elsewhere");
    ChooseCueDevice(false, "");
    CatchMessages();
    Load(dir / "show.jingler");
    EXPECT_EQ(messages, std::vector<std::string>{});
    messages.clear();
    TUserInput::AnswerMessages(nullptr);
    EXPECT_TRUE(Read(W()) == before);
    EXPECT_EQ(W().Caption(), "Jingler - show");
    // The loop boxes the load set still answer the operator's clicks.
    for (int i = 0; i < SlotCount; ++i) {
      const bool was = W().LoopBox(i)->Checked();
      TUserInput::Click(W().LoopBox(i));
      EXPECT_EQ(Slots[i].Play.Loops != 0, !was) << "slot " << i + 1;
      TUserInput::Click(W().LoopBox(i));
    }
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
  EXPECT_EQ(W().PlayButton(4)->Hint(),
            "Play slot 5 (key 5)\nMissing: " + (dir / "waves" / "w5.wav").string());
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
      {"slot level", [](BoardFlow&) { SetSlotLevel(6, -1.5f); }},
      {"slot fade time", [](BoardFlow&) { SetSlotFadeMs(6, 900); }},
      {"master level", [](BoardFlow&) { SetMasterLevel(-0.5f); }},
      {"fade all time", [](BoardFlow&) { SetFadeAllMs(700); }},
      {"limiter", [](BoardFlow&) { SetLimiterOn(!LimiterOn()); }},
      {"output device", [](BoardFlow&) { ChooseOutputDevice(OutputDevice() + "x"); }},
      {"cue output", [](BoardFlow&) { ChooseCueDevice(!CueOutputOn(), ""); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Save(dir / "show.jingler");
    row.change(*this);
    questions.clear();
    CatchQuestions(2);  // Cancel
    EXPECT_FALSE(closes());
    EXPECT_EQ(questions, std::vector<std::string>{"Save changes to the board?"});
    // Saved, the change is the board's: no question.
    Save(dir / "show.jingler");
    questions.clear();
    EXPECT_TRUE(closes());
    EXPECT_EQ(questions, std::vector<std::string>{});
  }
  // Save writes the board and lets the window close; Discard only closes.
  W().PlayButton(2)->SetCaption("Newer");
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
  // Discard there goes on to the dialog and the load, asked once.
  CatchQuestions(1);
  questions.clear();
  Load(dir / "show.jingler");
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(dialogTitles, std::vector<std::string>{"Load Board"});
  EXPECT_EQ(W().PlayButton(2)->Caption(), "Newer");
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
  W().Safety1->Click();
  EXPECT_EQ(W().Caption(), "Jingler - Friday show - locked");
  W().Safety1->Click();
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
  WaitForLoads();
  EXPECT_EQ(W().PlayButton(2)->Caption(), "Fanfare");
  EXPECT_EQ(W().PlayButton(3)->Caption(), "a-very-long-");
  EXPECT_EQ(W().PlayButton(4)->Caption(), "Kept");  // ".hidden" gives none
  for (int i = 2; i <= 4; ++i) {
    EXPECT_EQ(Slots[i].WavePath, paths[i - 2]);
    EXPECT_NE(MixWaveHandle{Slots[i].Play.Wave}, 0u);
    EXPECT_TRUE(W().PlayButton(i)->Enabled());
  }
  EXPECT_EQ(int16_t{Slots[3].Play.Channel}, 6);
  EXPECT_EQ(uint32_t{Slots[3].Play.Flags}, PlayLruChannel);
  EXPECT_EQ(Slots[5].WavePath, "");

  // From slot 8 only one fits.
  TUserInput::DropFiles(W().PlayButton(7), paths);
  WaitForLoads();
  EXPECT_EQ(Slots[7].WavePath, paths[0]);
}

// A file dropped on a looping slot: the old loop sounds until the new wave
// lands, and then the new one loops on; the box stays green throughout.
TEST_F(BoardFlow, AFileDroppedOnALoopingSlotLoopsOn) {
  GiveSlotSound(0, "Old", 500);
  SetLoop(0, true);
  W().PressSlotKey(0);
  ASSERT_EQ(W().LoopBox(0)->Color(), clGreen);
  const fs::path dir = Folder("loop-drop");
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string path = (dir / "New.wav").string();
  fs::rename(WriteTestWave("drop.wav", wave), path);
  ClearRecordedMixCalls();
  TUserInput::DropFiles(W().PlayButton(0), {path});
  WaitForLoads();
  ASSERT_EQ(Slots[0].WavePath, path);
  ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u) << "the loop plays on with the new wave";
  EXPECT_EQ(MixWaveHandle{RecordedMixCalls().back().Play.Wave}, MixWaveHandle{Slots[0].Play.Wave});
  EXPECT_EQ(RecordedMixCalls().back().Result, 0u);
  EXPECT_EQ(W().LoopBox(0)->Color(), clGreen);
  EXPECT_EQ(W().PlayButton(0)->Caption(), "New");
}

// A dropped file that cannot be used leaves the slot as it was: a working
// slot keeps its file, caption and wave and plays its old sound, an empty
// one stays empty. Each failure is told once.
TEST_F(BoardFlow, ADroppedFileThatFailsLeavesTheSlotAsItWas) {
  const std::string bell = GiveSlotSound(0, "Bell", 500);
  const MixWaveHandle wave = Slots[0].Play.Wave;
  CatchMessages();
  const std::string notAWave = WriteNotAWave("notes.wav");
  TUserInput::DropFiles(W().PlayButton(0), {notAWave, notAWave});
  // While it loads, the slot still plays its own sound.
  EXPECT_TRUE(SlotLoading(0));
  EXPECT_EQ(W().CurrentView(0).State, SlotState::Idle);
  WaitForLoads();
  Application->ProcessMessages();

  ASSERT_EQ(messages.size(), 2u);
  std::sort(messages.begin(), messages.end());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(
        messages[i].rfind("Slot " + std::to_string(i + 1) + ": the wave file\n" + notAWave, 0), 0u)
        << messages[i];
    EXPECT_NE(messages[i].find("The slot is left as it was."), std::string::npos) << messages[i];
  }
  EXPECT_EQ(Slots[0].WavePath, bell);
  EXPECT_EQ(W().PlayButton(0)->Caption(), "Bell");
  EXPECT_EQ(MixWaveHandle{Slots[0].Play.Wave}, wave);
  EXPECT_EQ(Slots[1].WavePath, "");
  EXPECT_EQ(W().PlayButton(1)->Caption(), "");
  EXPECT_FALSE(W().PlayButton(1)->Enabled());
  EXPECT_FALSE(W().Boards->Missing(0));

  ClearRecordedMixCalls();
  W().PressSlotKey(0);
  ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
  EXPECT_EQ(MixWaveHandle{RecordedMixCalls().back().Play.Wave}, wave);
  EXPECT_EQ(RecordedMixCalls().back().Result, 0u) << "the old sound plays";
  EXPECT_EQ(RecordedMixCallsNamed("MixFreeWave"), Calls{}) << "the old wave was never let go";
}

// Under the safety lock a drop, a board from outside and the menu are all
// refused; a refused drop beeps.
TEST_F(BoardFlow, SafetyLockRefusesBoardsAndDrops) {
  const fs::path dir = Folder("lock");
  Save(dir / "show.jingler");
  // The window now differs from the board, so a load that got through
  // would show.
  W().PlayButton(1)->SetCaption("Changed");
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
  EXPECT_EQ(questions, std::vector<std::string>{});

  // Unlocked, the board dropped anywhere on the window loads.
  W().Safety1->Click();
  TUserInput::DropFiles(W().PlayButton(0), {sound});
  WaitForLoads();
  EXPECT_EQ(Slots[0].WavePath, sound);
  AnswerClear(true);
  TUserInput::DropFiles(W().QuBtn, {(dir / "show.jingler").string()});
  EXPECT_EQ(questions, std::vector<std::string>{"Save changes to the board?"});
  EXPECT_EQ(clearAsked, 1);
  EXPECT_EQ(Slots[0].WavePath, "");
  // A sound file dropped beside the slots is refused.
  TUserInput::DropFiles(W().QuBtn, {sound});
  EXPECT_EQ(TUserInput::Beeps(), beeps + 4);
}

// Load frees every old wave before the first new one begins, then starts
// all eight at once and returns: while they load, no slot plays, none looks
// missing, each says it is loading.
TEST_F(BoardFlow, OldWavesGoFirstThenTheBoardLoadsAllAtOnce) {
  const fs::path dir = Folder("order");
  FillAll(dir);
  Save(dir / "show.jingler");
  ClearRecordedMixCalls();
  BeginHeldLoad(dir / "show.jingler");

  int freed = 0, begun = 0;
  size_t lastFree = 0, firstBegin = SIZE_MAX;
  for (size_t k = 0; k < RecordedMixCalls().size(); ++k) {
    const MixCall& call = RecordedMixCalls()[k];
    if (call.Name == "MixFreeWave" && call.Wave != 0) {
      ++freed;
      lastFree = k;
    }
    if (call.Name == "MixBeginLoad") {
      ++begun;
      firstBegin = std::min(firstBegin, k);
    }
  }
  EXPECT_EQ(freed, SlotCount);
  EXPECT_EQ(begun, SlotCount);
  EXPECT_LT(lastFree, firstBegin);
  for (int i = 0; i < SlotCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SlotLoading(i));
    EXPECT_EQ(MixWaveHandle{Slots[i].Play.Wave}, 0u);
    EXPECT_FALSE(W().Boards->Missing(i));
    EXPECT_EQ(W().PlayButton(i)->Hint(), "Play slot " + std::to_string(i + 1) + " (key " +
                                             std::to_string(i + 1) + ")\nLoading\u2026");
  }
  HoldMixerNotices(false);
  WaitForLoads();
  for (int i = 0; i < SlotCount; ++i) EXPECT_NE(MixWaveHandle{Slots[i].Play.Wave}, 0u) << i;
}

// The progress dialog: only when the waves still load at its half-second
// tick; it goes by itself when they have loaded; Cancel keeps the waves that
// landed and stops the rest. Either way one box comes at the end, after the
// dialog, naming every slot that did not load.
TEST_F(BoardFlow, ProgressDialogAndItsCancel) {
  enum class Then { LoadsEndFirst, LoadsEndInTheDialog, CancelInTheDialog };
  struct Row {
    const char* name;
    Then then;
    bool dialog;
  } rows[] = {
      {"the waves loaded within half a second", Then::LoadsEndFirst, false},
      {"the waves load while the dialog shows", Then::LoadsEndInTheDialog, true},
      {"Cancel while the long waves load", Then::CancelInTheDialog, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearAll();
    const fs::path board = ShortAndLongBoard(Folder("progress" + std::to_string(n++)));
    ClearAll();
    TProgressDialog* progress = W().Boards->Progress();
    int shown = 0;
    bool boxDuringDialog = false;
    std::array<bool, SlotCount> landed{};
    progress->OnShow = [&](TObject*) { ++shown; };
    messages.clear();
    TUserInput::AnswerMessages([&](const std::string& text) {
      messages.push_back(text);
      boxDuringDialog |= progress->Started();
    });
    BeginHeldLoad(board);
    EXPECT_TRUE(W().Boards->Loading());

    if (row.then == Then::LoadsEndFirst) {
      HoldMixerNotices(false);
      WaitForLoads();
    }
    W().Boards->ShowProgressIfLoading();
    ASSERT_EQ(shown, row.dialog ? 1 : 0);
    EXPECT_EQ(progress->Started(), row.dialog);
    if (row.dialog) {
      EXPECT_EQ(progress->Caption(), "Loading Board");
      EXPECT_NE(progress->Text->Caption().find("of 8 slots"), std::string::npos)
          << progress->Text->Caption();
    }
    if (row.then == Then::LoadsEndInTheDialog) {
      HoldMixerNotices(false);
    } else if (row.then == Then::CancelInTheDialog) {
      DeliverUntilShortOnesEnded();
      for (int i = 0; i < SlotCount; ++i) landed[i] = Slots[i].Play.Wave != 0;
      TUserInput::Click(progress->CancelBtn);
    }
    WaitForLoads();
    HoldMixerNotices(false);
    Application->ProcessMessages();

    EXPECT_FALSE(progress->Started());
    EXPECT_FALSE(progress->Visible());
    EXPECT_FALSE(W().Boards->Loading());
    EXPECT_FALSE(boxDuringDialog);
    ASSERT_EQ(messages.size(), 1u);
    const std::string& box = messages[0];
    EXPECT_NE(box.find("Slot 5: "), std::string::npos) << box;
    for (int i = 0; i < SlotCount; ++i) {
      SCOPED_TRACE(i);
      if (i == 4) continue;
      const bool kept = row.then != Then::CancelInTheDialog || landed[i];
      EXPECT_EQ(Slots[i].Play.Wave != 0, kept);
      EXPECT_EQ(box.find("Slot " + std::to_string(i + 1) + ": ") == std::string::npos, kept) << box;
      if (!kept) {
        const std::string told = "Slot " + std::to_string(i + 1) + ": " + Slots[i].WavePath +
                                 " (its loading was cancelled)";
        EXPECT_NE(box.find(told), std::string::npos) << box;
      }
      EXPECT_EQ(W().PlayButton(i)->Caption(), "Take " + std::to_string(i + 1));
    }
    if (row.then == Then::CancelInTheDialog) {
      EXPECT_TRUE(landed[0] && landed[3]) << "the short waves landed before Cancel";
    }
    progress->OnShow = nullptr;
    TUserInput::AnswerMessages(nullptr);
  }
}

// While the progress dialog shows, the window is not held: a slot whose
// wave has landed plays at once from its key and its button, and one still
// loading plays nothing. Nothing counts as a dialog open.
TEST_F(BoardFlow, WhileTheProgressShowsLandedSlotsPlay) {
  ClearAll();
  const fs::path board = ShortAndLongBoard(Folder("plays"));
  ClearAll();
  CatchMessages();
  // Slot 7 still loads however fast the machine (or slow the rest).
  HoldLoadsOf("w7.wav");
  struct Release {
    ~Release() { HoldLoadsOf(""); }
  } release;
  BeginHeldLoad(board);
  W().Boards->ShowProgressIfLoading();
  ASSERT_TRUE(W().Boards->Progress()->Started());
  DeliverUntilShortOnesEnded();
  ASSERT_TRUE(SlotLoading(6));
  EXPECT_FALSE(Application->ModalRunning());
  EXPECT_FALSE(Application->EditingDialogOpen());

  struct Press {
    const char* name;
    int slot;
    std::function<void()> press;
    bool sounds;
  } presses[] = {
      {"key 1", 0, [this] { W().PressSlotKey(0); }, true},
      {"a click on slot 2", 1, [this] { TUserInput::Click(W().PlayButton(1)); }, true},
      {"key 7, still loading", 6, [this] { W().PressSlotKey(6); }, false},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.name);
    ClearRecordedMixCalls();
    p.press();
    ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
    EXPECT_EQ(RecordedMixCalls().back().Result == 0, p.sounds);
    EXPECT_EQ(MixWaveHandle{RecordedMixCalls().back().Play.Wave},
              MixWaveHandle{Slots[p.slot].Play.Wave});
  }
  EXPECT_TRUE(W().Boards->Progress()->Started()) << "the presses leave the dialog alone";
  HoldLoadsOf("");
  HoldMixerNotices(false);
  WaitForLoads();
  Application->ProcessMessages();
  EXPECT_FALSE(W().Boards->Progress()->Started());
}

// A board loaded while the last one's waves still load: the old loads stop
// and are never told; the one box is the new board's.
TEST_F(BoardFlow, ABoardLoadedOverOneStillLoading) {
  const fs::path first = ShortAndLongBoard(Folder("first"));
  const fs::path dir = Folder("second");
  ClearAll();
  GiveSlotSound(1, "second", 1102);
  fs::rename(Slots[1].WavePath, dir / "waves" / "second.wav");
  Slots[1].WavePath = (dir / "waves" / "second.wav").string();
  Save(dir / "second.jingler");
  ClearAll();
  CatchMessages();
  BeginHeldLoad(first);
  BeginHeldLoad(dir / "second.jingler");
  HoldMixerNotices(false);
  WaitForLoads();
  Application->ProcessMessages();
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(W().Caption(), "Jingler - second");
  for (int i = 0; i < SlotCount; ++i) EXPECT_EQ(Slots[i].Play.Wave != 0, i == 1) << i;
}

// Save chosen at Exit or at the close box, when the save fails: the failure
// is shown and the window stays open with its changes, still unsaved.
TEST_F(BoardFlow, FailedSaveAtCloseKeepsTheWindow) {
  struct Row {
    const char* name;
    std::function<void(TJingler&)> close;
  } rows[] = {
      {"Exit", [](TJingler& w) { w.Exit1->Click(); }},
      {"close box", [](TJingler& w) { w.Close(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path dir = Folder("closesave");
    fs::create_directories(dir / "show");
    Save(dir / "show" / "show.jingler");
    W().PlayButton(2)->SetCaption(row.name);
    // Root may write in any folder: a folder that is gone fails for all.
    fs::remove_all(dir / "show");
    W().Show();
    messages.clear();
    questions.clear();
    CatchMessages();
    CatchQuestions(0);  // Save
    row.close(W());
    EXPECT_TRUE(W().Visible()) << "the window closed over a failed save";
    EXPECT_EQ(questions, std::vector<std::string>{"Save changes to the board?"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("could not be saved"), std::string::npos) << messages[0];
    EXPECT_EQ(W().PlayButton(2)->Caption(), row.name);
    // Still a change to ask about: nothing was taken as saved.
    questions.clear();
    CatchQuestions(2);
    bool canClose = true;
    W().FormCloseQuery(nullptr, canClose);
    EXPECT_FALSE(canClose);
    EXPECT_EQ(questions.size(), 1u);
  }
}

// While a board loads, the operator gives slot 5 (whose file the board
// misses) and slot 7 new waves, and clears slot 8, each through the editor.
// The board's Cancel cancels the board's loads only: slot 5's wave lands all
// the same. The board's box never lists the slots that were edited or
// cleared as cancelled: the operator knows.
TEST_F(BoardFlow, SlotsEditedDuringABoardLoadAreTheOperators) {
  struct Row {
    const char* name;
    bool cancel;  // in the progress dialog, before any load has landed
  } rows[] = {
      {"the board's loads end", false},
      {"Cancel in the progress dialog", true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearAll();
    const fs::path dir = Folder("edited" + std::to_string(n++));
    const fs::path board = ShortAndLongBoard(dir);
    ClearAll();
    const std::string five = WriteTestWave("five.wav", TestWave{});
    const std::string seven = WriteTestWave("seven.wav", TestWave{});
    messages.clear();
    CatchMessages();
    BeginHeldLoad(board);
    EditSlot(4, [&](TEdtBtnForm& e) { ChooseWaveFile(e, five); });
    EditSlot(6, [&](TEdtBtnForm& e) { ChooseWaveFile(e, seven); });
    EditSlot(7, ClearConfirmed);
    EXPECT_TRUE(SlotLoading(4) && SlotLoading(6));
    EXPECT_FALSE(SlotLoading(7));

    TProgressDialog* progress = W().Boards->Progress();
    if (row.cancel) {
      // The notices are held: every load is still under way at Cancel.
      W().Boards->ShowProgressIfLoading();
      ASSERT_TRUE(progress->Started());
      TUserInput::Click(progress->CancelBtn);
    }
    HoldMixerNotices(false);
    WaitForLoads();
    Application->ProcessMessages();

    EXPECT_NE(MixWaveHandle{Slots[4].Play.Wave}, 0u)
        << "slot 5's own load was cancelled with the board";
    EXPECT_EQ(Slots[4].WavePath, five);
    EXPECT_NE(MixWaveHandle{Slots[6].Play.Wave}, 0u);
    EXPECT_EQ(Slots[6].WavePath, seven);
    EXPECT_EQ(MixWaveHandle{Slots[7].Play.Wave}, 0u);
    EXPECT_EQ(Slots[7].WavePath, "");
    // Slot 5's missing file was the board's only fault, and its load went
    // with the edit: only Cancel leaves something to tell.
    ASSERT_EQ(messages.size(), row.cancel ? 1u : 0u);
    if (row.cancel) {
      const std::string& box = messages[0];
      for (const char* edited : {"Slot 5: ", "Slot 7: ", "Slot 8: "})
        EXPECT_EQ(box.find(edited), std::string::npos) << box;
      EXPECT_NE(box.find("Slot 6: " + (dir / "waves" / "w6.wav").string() +
                         " (its loading was cancelled)"),
                std::string::npos)
          << box;
    }
  }
}
