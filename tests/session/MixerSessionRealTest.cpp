// The session routines on the real mixer library, offline output: the new
// session really runs in the chosen format and the reloaded wave sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "MixerSession.h"
#include "SlotLoadWait.h"
#include "SlotTable.h"
#include "TestWaves.h"

namespace {

// Frames of `out` (interleaved, `channels` wide) whose first sample is not
// silent.
size_t SoundingFrames(const std::vector<int16_t>& out, uint16_t channels) {
  // Only the first channel is looked at: with two channels, frame 3 is read at index 6. The
  // threshold of 1000 also leaves out the wave's own samples near zero, so the count comes out a
  // little below the wave's length.
  size_t n = 0;
  for (size_t f = 0; f < out.size() / channels; ++f) {
    if (std::abs(out[f * channels]) > 1000) ++n;
  }
  return n;
}

TEST(MixerSessionReal, ReplacedSessionRunsTheNewFormatWithTheWaveReloaded) {
  MixSetOutputKind(MixOutputKind::Offline);
  BeginStartUp(77);
  ConfigureMixerSession(11, 1);
  EndStartUp();

  // The rate is asked of the session instead of assumed from the 11, and everything below is
  // computed from that answer.
  uint32_t rate = 0;
  uint16_t channels = 0;
  ASSERT_TRUE(MixSessionFormat(MixSession, &rate, &channels));
  EXPECT_EQ(channels, 1);
  TestWave wave;
  // Made at the session's own rate, so the first load needs no conversion and framesBefore is the
  // file's true length, 0.1 s.
  wave.Rate = rate;
  wave.Frames = rate / 10;
  Slots[3].WavePath = WriteTestWave("slot3.wav", wave);
  ASSERT_NE(OpenSlotWave(3, nullptr), 0u);
  const uint32_t framesBefore = MixWaveFrames(MixSession, Slots[3].Play.Wave);
  const MixSessionHandle oldSession = MixSession;

  bool loaded = false;
  // The call returns before the reload has ended. The result arrives through the callback while
  // WaitForSlotLoads runs, so loaded must outlive that wait.
  ConfigureMixerSession(22, 2, [&](const SlotLoadEnd& end) {
    loaded = end.Slot == 3 && end.Outcome == SlotLoadOutcome::Loaded;
  });
  ASSERT_TRUE(WaitForSlotLoads());
  EXPECT_TRUE(loaded);
  ASSERT_NE(MixSession, 0);
  EXPECT_NE(MixSession, oldSession);
  uint32_t newRate = 0;
  ASSERT_TRUE(MixSessionFormat(MixSession, &newRate, &channels));
  EXPECT_EQ(channels, 2);
  EXPECT_NEAR(static_cast<double>(newRate), 2.0 * rate, 2.0);
  EXPECT_FALSE(MixSessionFormat(oldSession, &rate, &channels)) << "old session closed";

  ASSERT_NE(MixWaveHandle{Slots[3].Play.Wave}, 0u);
  EXPECT_NEAR(MixWaveFrames(MixSession, Slots[3].Play.Wave), 2.0 * framesBefore, 4.0)
      << "converted once to the new rate";
  EXPECT_EQ(Slots[3].Play.Session, MixSession);

  MixPump();
  ASSERT_EQ(MixPlay(&Slots[3].Play), 0);
  // Room for 0.2 s in stereo, twice the wave's length. The silent second half matters: a wave
  // played at half speed would fill it and raise the count.
  std::vector<int16_t> out(static_cast<size_t>(newRate) / 5 * 2);
  ASSERT_EQ(MixRenderOffline(MixSession, out.data(), out.size() / 2), out.size() / 2);
  const size_t sounding = SoundingFrames(out, 2);
  // The margin is a tenth of the expected count, to allow for the quiet samples that
  // SoundingFrames skips.
  EXPECT_NEAR(static_cast<double>(sounding), newRate / 10.0, newRate / 100.0)
      << "0.1 s of the wave sounds in the new session";

  CloseSession();
  EXPECT_FALSE(MixSessionFormat(MixSession, &rate, &channels));
}

}  // namespace
