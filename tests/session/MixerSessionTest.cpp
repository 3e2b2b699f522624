// The exact mixer calls of start-up, of replacing the session and of the end
// of the run, recorded through the recording mixer (offline output).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MixerSession.h"
#include "RecordingMixer.h"
#include "SlotLoadWait.h"
#include "SlotTable.h"
#include "TestWaves.h"

namespace {

using Calls = std::vector<std::string>;

// The arguments run channels then rate, the reverse of ConfigureMixerSession, which takes the rate
// first. Across the expected records, flag bit 1 goes with a channel count and bit 2 with a rate,
// so 3 carries both; the leading 10 is the same in each.
MixerConfig Config(uint32_t flags, uint16_t channels, uint16_t rate) {
  return MixerConfig{10, flags, channels, rate};
}

class MixerSessionTest : public ::testing::Test {
 protected:
  // The recording outlives a single test, so it is cleared last, after the reset and the choice of
  // output, and each test starts from an empty list.
  void SetUp() override {
    ResetSlotTableToLoad();
    MixSetOutputKind(MixOutputKind::Offline);
    ClearRecordedMixCalls();
  }

  // Leaves a session at rate 11 with one channel in force, the baseline from which the reconfigure
  // cases differ in one value or both.
  void StartUp() {
    BeginStartUp(77);
    ConfigureMixerSession(11, 1);
    EndStartUp();
  }
};

TEST_F(MixerSessionTest, StartUpOpensOneSessionAndFreesOrClosesNothing) {
  StartUp();
  const std::string s = SessionText(MixSession);
  // The whole list is compared, order included, so a stray free or close would fail here as surely
  // as a missing open.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{
                                        ConfigText(Config(3, 1, 11)),
                                        "MixOpenChannel(" + s + ", 7, 1)",
                                        "MixActivate(" + s + ", 1)",
                                    }));
  EXPECT_NE(MixSession, 0);
}

// Slot 1 holds a good wave, slot 5 a path whose file has gone, the rest
// nothing.
struct ReconfigureCase {
  const char* name;
  int16_t rate;
  int16_t channels;
  // The record expected at the opening of the new session, holding only what differs from the
  // start-up values 11 and 1.
  MixerConfig record;
};

class ReconfigureTest : public MixerSessionTest,
                        public ::testing::WithParamInterface<ReconfigureCase> {};

TEST_P(ReconfigureTest, FreesClosesOpensAndReloadsInOrder) {
  const ReconfigureCase& c = GetParam();
  const std::string good = WriteTestWave("good.wav", TestWave{});
  const std::string gone = TestDir() + "/gone.wav";
  StartUp();
  Slots[1].WavePath = good;
  Slots[1].Play.Wave = OpenSlotWave(1, nullptr);
  ASSERT_NE(MixWaveHandle{Slots[1].Play.Wave}, 0u);
  Slots[5].WavePath = gone;
  // With a path but no wave, slot 5 adds nothing to free yet is still reloaded: the list below has
  // one MixFreeWave and two MixBeginLoad calls.
  Slots[5].Play.Wave = 0;
  // Both handles are copied now because reconfiguring replaces MixSession and zeroes the slot's
  // wave, while the expected texts still need the old values.
  const MixSessionHandle oldSession = MixSession;
  const MixWaveHandle oldWave = Slots[1].Play.Wave;
  ClearRecordedMixCalls();

  std::vector<SlotLoadEnd> ends;
  // The callback writes into the local list, which therefore has to outlive the loads; the wait
  // below sees them end.
  const SlotLoadRequest request = ConfigureMixerSession(
      c.rate, c.channels, [&](const SlotLoadEnd& end) { ends.push_back(end); });
  EXPECT_NE(request, 0u);
  // The reload runs in the background: until it has ended no slot holds a
  // wave, least of all one of the old session.
  EXPECT_EQ(MixWaveHandle{Slots[1].Play.Wave}, 0u);
  EXPECT_TRUE(SlotLoading(1));
  // The missing file is not noticed when the load starts, only when it ends, so slot 5 counts as
  // loading too.
  EXPECT_TRUE(SlotLoading(5));
  ASSERT_TRUE(WaitForSlotLoads());

  const std::string s1 = SessionText(oldSession);
  const std::string s2 = SessionText(MixSession);
  // Waves are freed while their session is still open, the old session is closed before the new
  // one opens, and the reloads start only once the new one is active.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{
                                        "MixFreeWave(" + s1 + ", " + std::to_string(oldWave) + ")",
                                        "MixActivate(" + s1 + ", 0)",
                                        "MixCloseChannel(" + s1 + ", 7, 1)",
                                        "MixCloseSession(" + s1 + ")",
                                        ConfigText(c.record),
                                        "MixOpenChannel(" + s2 + ", 7, 1)",
                                        "MixActivate(" + s2 + ", 1)",
                                        "MixBeginLoad(" + s2 + ", \"" + good + "\", 1)",
                                        "MixBeginLoad(" + s2 + ", \"" + gone + "\", 1)",
                                    }));
  EXPECT_NE(MixSession, oldSession);
  EXPECT_EQ(CurrentRate, c.rate);
  EXPECT_EQ(CurrentChannels, c.channels);
  // Every slot is moved to the new session, including those with no path and nothing to reload.
  for (int i = 0; i < SlotCount; ++i) EXPECT_EQ(Slots[i].Play.Session, MixSession) << i;
  EXPECT_NE(MixWaveHandle{Slots[1].Play.Wave}, 0u);
  EXPECT_EQ(MixWaveHandle{Slots[5].Play.Wave}, 0u)
      << "a file that failed keeps its path with no wave";
  EXPECT_EQ(Slots[5].WavePath, gone);
  // Loads start in slot order and each start sets this name, so slot 5's path is the one left,
  // even though its load failed.
  EXPECT_EQ(WaveFileName, gone);
  EXPECT_GT(MixWaveFrames(MixSession, Slots[1].Play.Wave), 0u)
      << "the reloaded wave is the new session's";
  ASSERT_EQ(ends.size(), 2u);
  int failed = 0;
  // The two loads may end in either order, so the failure is found by its outcome and not by its
  // position; only RequestDone is tied to the last end.
  for (const SlotLoadEnd& end : ends) {
    if (end.Outcome != SlotLoadOutcome::Failed) continue;
    ++failed;
    EXPECT_EQ(end.Slot, 5);
    EXPECT_EQ(end.Failure.Slot, 5);
    EXPECT_EQ(end.Failure.Path, gone);
    EXPECT_NE(end.Failure.Reason, "");
  }
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(ends[0].RequestDone);
  EXPECT_TRUE(ends[1].RequestDone);

  // Asking again for the settings in force does nothing at all.
  ClearRecordedMixCalls();
  const MixSessionHandle newSession = MixSession;
  // Zero is the answer when no load was started, in contrast to the non-zero request above.
  EXPECT_EQ(ConfigureMixerSession(c.rate, c.channels), 0u);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{});
  EXPECT_EQ(MixSession, newSession);
}

// A value that did not change stays 0 in the record and is not flagged.
INSTANTIATE_TEST_SUITE_P(Changes, ReconfigureTest,
                         ::testing::Values(ReconfigureCase{"ChannelsOnly", 11, 2, Config(1, 2, 0)},
                                           ReconfigureCase{"RateOnly", 22, 1, Config(2, 0, 22)},
                                           ReconfigureCase{"Both", 44, 2, Config(3, 2, 44)}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(MixerSessionTest, SameValuesChangeNothing) {
  StartUp();
  const std::string good = WriteTestWave("good.wav", TestWave{});
  Slots[2].WavePath = good;
  // The result can be dropped because OpenSlotWave also stores the handle in the slot, where it is
  // read below.
  OpenSlotWave(2, nullptr);
  const MixSessionHandle session = MixSession;
  const MixWaveHandle wave = Slots[2].Play.Wave;
  ClearRecordedMixCalls();

  EXPECT_EQ(ConfigureMixerSession(11, 1), 0u);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{});
  EXPECT_EQ(MixSession, session);
  EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, wave);
}

TEST_F(MixerSessionTest, EndOfRunClosesChannelsFreesWavesThenDeactivatesAndCloses) {
  StartUp();
  const std::string good = WriteTestWave("good.wav", TestWave{});
  Slots[0].WavePath = good;
  OpenSlotWave(0, nullptr);
  Slots[6].WavePath = good;
  OpenSlotWave(6, nullptr);
  const std::string s = SessionText(MixSession);
  // The handles are turned into text before CloseSession, while the slots still hold the waves of
  // the open session.
  const std::string w0 = std::to_string(Slots[0].Play.Wave);
  const std::string w6 = std::to_string(Slots[6].Play.Wave);
  ClearRecordedMixCalls();

  CloseSession();
  // Here the channel closes before the waves are freed, whereas replacing a session frees them
  // first and closes the channel after deactivating. The waves go in slot order, 0 before 6.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{
                                        "MixCloseChannel(" + s + ", 7, 1)",
                                        "MixFreeWave(" + s + ", " + w0 + ")",
                                        "MixFreeWave(" + s + ", " + w6 + ")",
                                        "MixActivate(" + s + ", 0)",
                                        "MixCloseSession(" + s + ")",
                                    }));
}

TEST_F(MixerSessionTest, OpenSlotWaveHandsTheWholePathAndReportsWhyItFailed) {
  StartUp();
  // Far beyond the old 79- and 127-character limits.
  std::string longName(150, 'x');
  const std::string longPath = WriteTestWave(longName + ".wav", TestWave{});
  // The name alone gives 150 + 4 = 154 characters, and the directory must supply at least 7 more;
  // this guards against a short test directory weakening the case.
  ASSERT_GT(longPath.size(), 160u);
  const std::string notAWave = WriteNotAWave("list.wav");
  struct Row {
    std::string path;
    bool loads;
  } rows[] = {{longPath, true}, {notAWave, false}, {TestDir() + "/missing.wav", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    Slots[4].WavePath = row.path;
    // Cleared for each row, so the comparison below proves that one open makes exactly one mixer
    // call, whether or not it succeeds.
    ClearRecordedMixCalls();
    WaveLoadFailure failure;
    const MixWaveHandle wave = OpenSlotWave(4, &failure);
    EXPECT_EQ(RecordedMixCallTexts(),
              Calls{"MixOpenWave(" + SessionText(MixSession) + ", \"" + row.path + "\", 0, 1)"});
    EXPECT_EQ(WaveFileName, row.path);
    // The rows share slot 4 and the loading one comes first, so the second row also shows that a
    // failed open overwrites the earlier handle with 0.
    EXPECT_EQ(MixWaveHandle{Slots[4].Play.Wave}, wave);
    EXPECT_EQ(wave != 0, row.loads);
    if (!row.loads) {
      EXPECT_EQ(failure.Slot, 4);
      EXPECT_EQ(failure.Path, row.path);
      EXPECT_NE(failure.Reason, "");
    }
  }
}

}  // namespace
