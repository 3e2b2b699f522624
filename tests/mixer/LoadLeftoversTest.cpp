// What the library keeps once it is done with a load or a wave, counted by
// the allocator of the loader's memory test binary and by the process's
// threads: cancelled loads leave nothing behind once delivered, and the
// memory of freed large waves goes back round after round.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "AllocationCount.h"
#include "MixerFixture.h"

namespace mixertest {
namespace {

int told = 0;
MixWaveHandle lastWave = 0;
void Sink(void*, const MixLoadEnd* end) {
  ++told;
  lastWave = end->Wave;
}

// Ten seconds of stereo at 44.1 kHz: 1.7 MB once loaded, a large wave.
constexpr size_t kFrames = 441000;
constexpr int64_t kWaveBytes = int64_t{kFrames} * 2 * 2;

TEST(CancelledLoads, LeaveNoThreadAndNoMemoryOnceDelivered) {
  if (!JINGLER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "a sanitizer owns the allocator";
  OfflineMixer mixer(44, 2);
  TempDir dir;
  const std::string path = dir.Path("long.wav");
  WritePcm16(path, 44100, 2, std::vector<int16_t>(kFrames * 2, 900));
  MixSetLoadSink(Sink, nullptr);
  // One load told and freed first: what the first load of a run makes once
  // is not a leftover.
  ASSERT_NE(MixBeginLoad(mixer.Session(), path.c_str(), OpenFromFile), 0u);
  for (int tries = 0; tries < 6000 && told == 0; ++tries) {
    ::poll(nullptr, 0, 10);
    MixDeliverNotices();
  }
  ASSERT_EQ(told, 1);
  MixFreeWave(mixer.Session(), lastWave);
  MixEndLoads();
  const int threads = ThreadCount();
  const int64_t before = liveBytes.load();

  // One cancelled at once, in the middle of its work; one once its work has
  // ended and it holds its wave.
  const MixLoadHandle early = MixBeginLoad(mixer.Session(), path.c_str(), OpenFromFile);
  ASSERT_EQ(MixCancelLoad(early), 0);
  const MixLoadHandle late = MixBeginLoad(mixer.Session(), path.c_str(), OpenFromFile);
  ASSERT_TRUE(WaitForThreadCount(threads));
  ASSERT_EQ(MixCancelLoad(late), 0);
  for (int round = 0; round < 3; ++round) MixDeliverNotices();

  EXPECT_EQ(told, 1) << "a cancelled load is never told";
  EXPECT_EQ(ThreadCount(), threads);
  EXPECT_LT(liveBytes.load() - before, kWaveBytes / 8)
      << (liveBytes.load() - before) << " bytes still held, a wave is " << kWaveBytes;
  MixSetLoadSink(nullptr, nullptr);
}

// Large waves go back on the reaper's thread. A second round, after the
// first has been freed and its worker has ended, is freed too.
TEST(FreedWaves, GoBackEveryRound) {
  if (!JINGLER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "a sanitizer owns the allocator";
  OfflineMixer mixer(44, 2);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const MixWaveHandle wave = mixer.LoadConstant(900, kFrames);
    ASSERT_NE(wave, 0u);
    const int64_t held = liveBytes.load();
    ASSERT_EQ(MixFreeWave(mixer.Session(), wave), 0);
    for (int tries = 0; tries < 1000 && liveBytes.load() > held - kWaveBytes / 2; ++tries)
      ::poll(nullptr, 0, 10);
    EXPECT_LE(liveBytes.load(), held - kWaveBytes * 9 / 10) << "the wave's memory is still held";
  }
}

}  // namespace
}  // namespace mixertest
