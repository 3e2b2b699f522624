// Loads in the background (MixBeginLoad and the load sink): a load lands in
// its session only when notices are delivered on the UI thread, exactly once,
// with the same wave MixOpenWave gives; a cancelled load, or one whose
// session closed, never lands; progress counts the file's bytes. Run under
// ThreadSanitizer too: the load threads hand their result to the UI thread.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

struct Told {
  MixLoadHandle load;
  MixSessionHandle session;
  MixWaveHandle wave;
  std::string error;
};

std::vector<Told>& TellLog() {
  static std::vector<Told> log;
  return log;
}

void Sink(void*, const MixLoadEnd* end) {
  TellLog().push_back({end->Load, end->Session, end->Wave, end->Error});
}

// Delivers until `count` loads have been told (or a minute has gone by).
void DeliverUntilTold(size_t count) {
  for (int tries = 0; tries < 3000 && TellLog().size() < count; ++tries) {
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ::poll(&p, 1, 20);
    MixDeliverNotices();
  }
}

class BackgroundLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    TellLog().clear();
    MixSetLoadSink(Sink, nullptr);
    std::vector<int16_t> samples(2 * 3000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
    WritePcm16(path_ = dir_.Path("a.wav"), mixer_.Rate(), mixer_.Channels(), samples);
  }
  void TearDown() override {
    MixEndLoads();
    MixSetLoadSink(nullptr, nullptr);
  }

  TempDir dir_;
  OfflineMixer mixer_{44, 2};
  std::string path_;
};

TEST_F(BackgroundLoad, LandsOnDeliveryOnlyAndHoldsWhatMixOpenWaveHolds) {
  const MixLoadHandle load = MixBeginLoad(mixer_.Session(), path_.c_str(), OpenFromFile);
  ASSERT_NE(load, 0u);
  pollfd p{MixNoticeFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the fd tells of the load's end";
  MixPump();
  EXPECT_TRUE(TellLog().empty()) << "MixPump lands no load";
  ASSERT_EQ(::poll(&p, 1, 0), 1) << "and leaves the fd readable for it";
  uint64_t done = 0, total = 0;
  EXPECT_TRUE(MixLoadProgress(load, &done, &total));
  EXPECT_EQ(done, total) << "a load that has ended has read its whole file";
  EXPECT_GT(total, 12000u);

  DeliverUntilTold(1);
  ASSERT_EQ(TellLog().size(), 1u);
  const Told told = TellLog()[0];
  EXPECT_EQ(told.load, load);
  EXPECT_EQ(told.session, mixer_.Session());
  EXPECT_EQ(told.error, "");
  ASSERT_NE(told.wave, 0u);
  EXPECT_FALSE(MixLoadProgress(load, &done, &total)) << "told: the load is gone";
  EXPECT_EQ(MixCancelLoad(load), 1) << "too late to cancel";

  const MixWaveHandle direct = MixOpenWave(mixer_.Session(), path_.c_str(), 0, OpenFromFile);
  EXPECT_EQ(MixWaveFrames(mixer_.Session(), told.wave), MixWaveFrames(mixer_.Session(), direct));
  ASSERT_EQ(mixer_.Play(told.wave, 0), 0);
  const std::vector<int16_t> fromLoad = mixer_.Render(3000);
  ASSERT_EQ(mixer_.Play(direct, 0), 0);
  EXPECT_EQ(mixer_.Render(3000), fromLoad) << "the same samples";
  MixDeliverNotices();
  EXPECT_EQ(TellLog().size(), 1u) << "told once";
}

TEST_F(BackgroundLoad, FailuresAreToldWithTheirReasonOrRefusedAtOnce) {
  // A file that cannot be used is told, as a load that failed.
  const std::string text = dir_.Path("list.wav");
  WriteBytes(text, {'n', 'o', ' ', 'w', 'a', 'v', 'e'});
  const MixLoadHandle bad = MixBeginLoad(mixer_.Session(), text.c_str(), OpenFromFile);
  ASSERT_NE(bad, 0u);
  DeliverUntilTold(1);
  ASSERT_EQ(TellLog().size(), 1u);
  EXPECT_EQ(TellLog()[0].wave, 0u);
  EXPECT_EQ(MixOpenWave(mixer_.Session(), text.c_str(), 0, OpenFromFile), 0u);
  EXPECT_EQ(TellLog()[0].error, MixLastOpenError()) << "in MixOpenWave's words";
  // A load that cannot start is refused at once and never told.
  EXPECT_EQ(MixBeginLoad(0, path_.c_str(), OpenFromFile), 0u);
  EXPECT_NE(std::string(MixLastOpenError()), "");
  EXPECT_EQ(MixBeginLoad(mixer_.Session(), path_.c_str(), 0), 0u);
  EXPECT_EQ(MixBeginLoad(mixer_.Session(), nullptr, OpenFromFile), 0u);
  MixEndLoads();
  MixDeliverNotices();
  EXPECT_EQ(TellLog().size(), 1u);
}

TEST_F(BackgroundLoad, CancelledLoadsAndLoadsOfAClosedSessionNeverLand) {
  OfflineMixer other(22, 1);
  const MixLoadHandle cancelled = MixBeginLoad(mixer_.Session(), path_.c_str(), OpenFromFile);
  const MixLoadHandle ended = MixBeginLoad(mixer_.Session(), path_.c_str(), OpenFromFile);
  const MixLoadHandle closing = MixBeginLoad(other.Session(), path_.c_str(), OpenFromFile);
  const MixLoadHandle kept = MixBeginLoad(mixer_.Session(), path_.c_str(), OpenFromFile);
  EXPECT_EQ(MixCancelLoad(cancelled), 0);
  EXPECT_EQ(MixCancelLoad(cancelled), 1) << "once";
  // Cancelled once a load's work has ended (this one's, or the first's): a
  // load that has ended but not landed is cancelled all the same.
  pollfd p{MixNoticeFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 60000), 1);
  EXPECT_EQ(MixCancelLoad(ended), 0);
  EXPECT_EQ(MixCloseSession(other.Session()), 0);
  DeliverUntilTold(1);
  // Every load's work over, none cancelled by anything but the calls above:
  // whatever could land lands now. (Each load's thread names itself first
  // thing, and the last one begun has landed: all of them have named
  // themselves by now.)
  ASSERT_TRUE(WaitForNoLoadThread());
  MixDeliverNotices();
  ASSERT_EQ(TellLog().size(), 1u);
  EXPECT_EQ(TellLog()[0].load, kept);
  EXPECT_NE(TellLog()[0].wave, 0u);
  (void)closing;
}

}  // namespace
}  // namespace mixertest
