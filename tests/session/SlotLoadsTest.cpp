// Slots' waves loaded in the background, through the recording mixer
// (offline output): what each interleaving of a load with the operator's
// commands leaves in the slots, which mixer calls it makes, and that no
// cancelled load ever lands a wave or leaves a thread behind.
//
// "Before delivery" is exact here: a load's wave reaches a slot only when
// the UI thread delivers the mixer's notices, so whatever a row does before
// that happens during the load, however fast the load thread is.
#include <gtest/gtest.h>

#include <poll.h>

#include <functional>
#include <string>
#include <vector>

#include "MixerSession.h"
#include "RecordingMixer.h"
#include "SlotLoadWait.h"
#include "SlotTable.h"
#include "TestWaves.h"

namespace {

using Calls = std::vector<std::string>;
using Outcome = SlotLoadOutcome;

// The recorded texts of a load's start in the session in force, and of a
// cancel of the load that the last recorded call started.
std::string BeginText(const std::string& path) {
  return "MixBeginLoad(" + SessionText(MixSession) + ", \"" + path + "\", 1)";
}
std::string CancelLastText() {
  return "MixCancelLoad(" + std::to_string(RecordedMixCalls().back().Result) + ")";
}

// One end as a line: "2 loaded", "5 failed", "3 cancelled", with " (done)"
// on the request's last.
std::string Text(const SlotLoadEnd& end) {
  const char* what = end.Outcome == Outcome::Loaded   ? "loaded"
                     : end.Outcome == Outcome::Failed ? "failed"
                                                      : "cancelled";
  return std::to_string(end.Slot) + " " + what + (end.RequestDone ? " (done)" : "");
}

// The files the rows load: waves of distinct lengths, so the frames a slot
// ends up with tell which file landed; a text file; a path with no file.
struct Files {
  std::string a, b, notAWave, gone;
  static constexpr uint32_t AFrames = 1102;
  static constexpr uint32_t BFrames = 2205;
};

struct Context {
  Files files;
  std::vector<std::string> ends;  // every end told, in order
  SlotLoadRequest request = 0;    // the row's first request

  SlotLoadDone Recorder() {
    return [this](const SlotLoadEnd& end) { ends.push_back(Text(end)); };
  }
  SlotLoadRequest Load(int slot, const std::string& path) {
    Slots[slot].WavePath = path;
    return LoadSlots({slot}, Recorder());
  }
};

// Waits until the load thread has ended (the notice fd is readable) without
// delivering anything: the load has ended, but not landed.
void WaitUntilEnded() {
  pollfd p{MixNoticeFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the load never ended";
}

struct LoadRow {
  const char* name;
  // Starts the row's loads and does what happens before delivery. `calls`
  // receives the mixer calls expected from the start of `run` on.
  std::function<void(Context&, Calls& calls)> run;
  std::vector<std::string> ends;  // every end told, once all have ended
  // Slot 2 afterwards: its frames (0 for no wave) and whether that wave is
  // the session's in force.
  uint32_t slot2Frames;
  int landed;  // waves that joined a session through loads
};

void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }

class SlotLoadsTest : public ::testing::TestWithParam<LoadRow> {
 protected:
  void SetUp() override {
    ResetSlotTableToLoad();
    MixSetOutputKind(MixOutputKind::Offline);
    BeginStartUp(77);
    ConfigureMixerSession(11, 1);
    EndStartUp();
  }
  void TearDown() override {
    if (MixSession != 0) CloseSession();
  }
};

TEST_P(SlotLoadsTest, EachSlotEndsOnceAndNothingStaleLands) {
  const LoadRow& row = GetParam();
  Context c;
  TestWave a;
  a.Frames = Files::AFrames;
  TestWave b;
  b.Frames = Files::BFrames;
  c.files = {WriteTestWave("a.wav", a), WriteTestWave("b.wav", b), WriteNotAWave("list.wav"),
             TestDir() + "/gone.wav"};
  const int threadsBefore = ProcessThreadCount();
  // A wave opened on the spot before and after tells, by its handle, how
  // many waves joined a session in between.
  const MixWaveHandle before = MixOpenWave(MixSession, c.files.a.c_str(), 0, OpenFromFile);
  ASSERT_NE(before, 0u);
  MixFreeWave(MixSession, before);
  ClearRecordedMixCalls();

  Calls calls;
  row.run(c, calls);
  EXPECT_EQ(RecordedMixCallTexts(true), calls);
  ASSERT_TRUE(WaitForSlotLoads());
  // Every load thread has ended; anything still waiting to land would land
  // now.
  for (int tries = 0; tries < 6000 && ProcessThreadCount() > threadsBefore; ++tries) {
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  MixDeliverNotices();

  EXPECT_EQ(c.ends, row.ends);
  EXPECT_EQ(ProcessThreadCount(), threadsBefore) << "no load leaves a thread behind";
  if (MixSession != 0) {
    EXPECT_EQ(MixWaveFrames(MixSession, Slots[2].Play.Wave), row.slot2Frames);
    EXPECT_EQ(Slots[2].Play.Wave == 0, row.slot2Frames == 0);
    const MixWaveHandle after = MixOpenWave(MixSession, c.files.a.c_str(), 0, OpenFromFile);
    EXPECT_EQ(static_cast<int>(after - before) - 1, row.landed) << "waves that landed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Interleavings, SlotLoadsTest,
    ::testing::Values(
        LoadRow{"ALoadLandsOnlyWhenDelivered",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.a);
                  calls = {BeginText(c.files.a)};
                  EXPECT_TRUE(SlotLoading(2));
                  EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, 0u) << "nothing to play yet";
                  EXPECT_EQ(Slots[2].Play.Session, MixSession);
                  EXPECT_EQ(WaveFileName, c.files.a);
                  WaitUntilEnded();
                  EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, 0u) << "ended is not landed";
                },
                {"2 loaded (done)"},
                Files::AFrames,
                1},
        LoadRow{"AFileThatIsNoWaveFailsWithNoWave",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.notAWave);
                  calls = {BeginText(c.files.notAWave)};
                },
                {"2 failed (done)"},
                0,
                0},
        LoadRow{"AMissingFileFailsWithNoWave",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.gone);
                  calls = {BeginText(c.files.gone)};
                },
                {"2 failed (done)"},
                0,
                0},
        LoadRow{"ASecondLoadOfTheSlotCancelsTheFirst",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.a);
                  calls = {BeginText(c.files.a), CancelLastText(), BeginText(c.files.b)};
                  c.Load(2, c.files.b);
                },
                {"2 cancelled (done)", "2 loaded (done)"},
                Files::BFrames,
                1},
        LoadRow{"ACancelAfterTheLoadEndedStillLandsNothing",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.a);
                  calls = {BeginText(c.files.a), CancelLastText()};
                  WaitUntilEnded();
                  CancelSlotLoad(2);
                },
                {"2 cancelled (done)"},
                0,
                0},
        LoadRow{"CancellingEveryLoadCancelsEachOnce",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.a);
                  calls = {BeginText(c.files.a), CancelLastText()};
                  CancelAllSlotLoads();
                  CancelAllSlotLoads();  // twice: nothing more to cancel
                },
                {"2 cancelled (done)"},
                0,
                0},
        LoadRow{"ANewSessionCancelsAndReloadsIntoItself",
                [](Context& c, Calls& calls) {
                  c.Load(2, c.files.a);
                  const std::string old = SessionText(MixSession);
                  const MixLoadHandle load = RecordedMixCalls().back().Result;
                  ConfigureMixerSession(22, 1, c.Recorder());
                  const std::string now = SessionText(MixSession);
                  calls = {"MixBeginLoad(" + old + ", \"" + c.files.a + "\", 1)",
                           "MixCancelLoad(" + std::to_string(load) + ")",
                           "MixActivate(" + old + ", 0)",
                           "MixCloseChannel(" + old + ", 7, 1)",
                           "MixCloseSession(" + old + ")",
                           ConfigText(MixerConfig{10, ConfigSamplingRate, 0, 22}),
                           "MixOpenChannel(" + now + ", 7, 1)",
                           "MixActivate(" + now + ", 1)",
                           "MixBeginLoad(" + now + ", \"" + c.files.a + "\", 1)"};
                },
                // Converted to 22 kHz: twice the frames.
                {"2 cancelled (done)", "2 loaded (done)"},
                2 * Files::AFrames,
                1},
        LoadRow{"TheEndOfTheRunCancelsAndWaitsForTheThreads",
                [](Context& c, Calls& calls) {
                  const int threads = ProcessThreadCount();
                  c.Load(2, c.files.a);
                  c.Load(5, c.files.b);
                  const std::string s = SessionText(MixSession);
                  const std::string first = std::to_string(RecordedMixCalls()[0].Result);
                  const std::string second = std::to_string(RecordedMixCalls()[1].Result);
                  CloseSession();
                  EXPECT_LE(ProcessThreadCount(), threads) << "CloseSession returns with none";
                  MixSession = 0;
                  calls = {"MixBeginLoad(" + s + ", \"" + c.files.a + "\", 1)",
                           "MixBeginLoad(" + s + ", \"" + c.files.b + "\", 1)",
                           "MixCancelLoad(" + first + ")",
                           "MixCancelLoad(" + second + ")",
                           "MixCloseChannel(" + s + ", 7, 1)",
                           "MixActivate(" + s + ", 0)",
                           "MixCloseSession(" + s + ")"};
                },
                {"2 cancelled (done)", "5 cancelled (done)"},
                0,
                0}),
    [](const auto& each) { return std::string(each.param.name); });

// A board's load: several slots side by side as one request; a cancel on the
// way keeps what has landed.
TEST_F(SlotLoadsTest, ACancelledRequestKeepsTheSlotsThatHaveLoaded) {
  TestWave wave;
  std::vector<int> slots = {0, 1, 3, 4, 6, 7};
  for (const int i : slots) {
    wave.Frames = 1000 + 100 * static_cast<uint32_t>(i);
    Slots[i].WavePath = WriteTestWave("board" + std::to_string(i) + ".wav", wave);
  }
  std::vector<SlotLoadEnd> ends;
  const SlotLoadRequest request =
      LoadSlots(slots, [&](const SlotLoadEnd& end) { ends.push_back(end); });
  EXPECT_EQ(RequestProgress(request).Slots, 6);
  EXPECT_EQ(RequestProgress(request).Ended, 0);
  // Deliver until a first slot has landed, then cancel the rest.
  while (ends.empty()) {
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60000), 1);
    MixDeliverNotices();
  }
  CancelSlotLoads(request);
  ASSERT_TRUE(WaitForSlotLoads());
  MixDeliverNotices();

  ASSERT_EQ(ends.size(), slots.size()) << "every slot ends exactly once";
  int loaded = 0;
  for (size_t k = 0; k < ends.size(); ++k) {
    const SlotLoadEnd& end = ends[k];
    SCOPED_TRACE(Text(end));
    EXPECT_EQ(end.RequestDone, k + 1 == ends.size());
    const uint32_t frames = MixWaveFrames(MixSession, Slots[end.Slot].Play.Wave);
    if (end.Outcome == Outcome::Loaded) {
      ++loaded;
      EXPECT_EQ(frames, 1000u + 100u * static_cast<uint32_t>(end.Slot)) << "its own file";
    } else {
      EXPECT_EQ(end.Outcome, Outcome::Cancelled);
      EXPECT_EQ(MixWaveHandle{Slots[end.Slot].Play.Wave}, 0u);
    }
  }
  EXPECT_GE(loaded, 1);
  const SlotLoadProgress progress = RequestProgress(request);
  EXPECT_EQ(progress.Ended, 6);
  EXPECT_DOUBLE_EQ(progress.Fraction, 1.0);
}

// A load that keeps the slot's wave (a dropped file): the slot plays its old
// wave until the new one has landed, and then only is the old one freed and
// the path changed; a failure or a cancel leaves the slot as it was.
TEST_F(SlotLoadsTest, AKeepingLoadLeavesTheSlotAsItWasUntilItLands) {
  enum class Then { Lands, Fails, IsCancelled };
  struct Row {
    const char* name;
    Then then;
  } rows[] = {{"lands", Then::Lands}, {"fails", Then::Fails}, {"is cancelled", Then::IsCancelled}};
  TestWave a;
  a.Frames = Files::AFrames;
  TestWave b;
  b.Frames = Files::BFrames;
  const std::string pathA = WriteTestWave("kept.wav", a);
  const std::string pathB = WriteTestWave("new.wav", b);
  const std::string broken = WriteNotAWave("broken.wav");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Slots[2].WavePath = pathA;
    ASSERT_NE(OpenSlotWave(2, nullptr), 0u);
    const MixWaveHandle old = Slots[2].Play.Wave;
    const std::string offered = row.then == Then::Fails ? broken : pathB;
    std::vector<SlotLoadEnd> ends;
    ClearRecordedMixCalls();
    LoadSlotKeeping(2, offered, [&](const SlotLoadEnd& end) { ends.push_back(end); });
    EXPECT_TRUE(SlotLoading(2));
    EXPECT_TRUE(SlotLoadKeepsWave(2));
    WaitUntilEnded();
    EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, old)
        << "the old wave plays on while the new one loads";
    EXPECT_EQ(Slots[2].WavePath, pathA);
    if (row.then == Then::IsCancelled) CancelSlotLoad(2);
    ASSERT_TRUE(WaitForSlotLoads());
    MixDeliverNotices();

    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].RequestDone);
    EXPECT_FALSE(SlotLoadKeepsWave(2));
    const Calls frees = RecordedMixCallsNamed("MixFreeWave");
    if (row.then == Then::Lands) {
      EXPECT_EQ(ends[0].Outcome, Outcome::Loaded);
      EXPECT_EQ(Slots[2].WavePath, pathB);
      EXPECT_EQ(MixWaveFrames(MixSession, Slots[2].Play.Wave), Files::BFrames);
      EXPECT_EQ(frees,
                Calls{"MixFreeWave(" + SessionText(MixSession) + ", " + std::to_string(old) + ")"});
    } else {
      EXPECT_EQ(ends[0].Outcome, row.then == Then::Fails ? Outcome::Failed : Outcome::Cancelled);
      if (row.then == Then::Fails) {
        EXPECT_EQ(ends[0].Failure.Path, broken) << "the failure names the file offered";
      }
      EXPECT_EQ(Slots[2].WavePath, pathA);
      EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, old);
      EXPECT_EQ(frees, Calls{});
    }
    MixFreeWave(MixSession, Slots[2].Play.Wave);
    Slots[2].Play.Wave = 0;
  }
}

}  // namespace
