// The slots' levels on the real mixer library, offline output: they reach
// the waves that sound, follow a slot into every new session, and the
// slot-level fade and stop touch only a slot that sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MixerSession.h"
#include "SlotLevels.h"
#include "SlotLoadWait.h"
#include "SlotTable.h"
#include "TestWaves.h"

namespace {

class SlotLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSlotTableToLoad();
    MixSetOutputKind(MixOutputKind::Offline);
    BeginStartUp(77);
    ConfigureMixerSession(11, 1);
    EndStartUp();
  }
  void TearDown() override { CloseSession(); }

  // A looping slot `slot` on channel `channel`, its wave a square of 8000.
  void LoadLooping(int slot, int16_t channel) {
    TestWave wave;
    wave.Frames = 11025;
    Slots[slot].WavePath = WriteTestWave("level" + std::to_string(slot) + ".wav", wave);
    ASSERT_NE(OpenSlotWave(slot, nullptr), 0u);
    Slots[slot].Play.Channel = channel;
    Slots[slot].Play.Loops = LoopForever;
  }

  // The largest magnitude of the frames rendered from `skip` on.
  static int Peak(size_t frames, size_t skip = 0) {
    uint32_t rate = 0;
    uint16_t channels = 0;
    EXPECT_TRUE(MixSessionFormat(MixSession, &rate, &channels));
    std::vector<int16_t> out(frames * channels);
    EXPECT_EQ(MixRenderOffline(MixSession, out.data(), frames), frames);
    int peak = 0;
    for (size_t i = skip * channels; i < out.size(); ++i) peak = std::max(peak, std::abs(out[i]));
    return peak;
  }
};

TEST_F(SlotLevelsTest, ReachTheSoundingWaveAndFollowTheSlotIntoANewSession) {
  LoadLooping(2, 2);
  ASSERT_EQ(MixPlay(&Slots[2].Play), 0);
  EXPECT_EQ(Peak(500), 8000);
  SetSlotLevel(2, -6.02f);
  EXPECT_NEAR(Peak(1000, 200), 4000, 1) << "the sounding play follows within the ramp";
  SetMasterLevel(-6.02f);
  EXPECT_NEAR(Peak(1000, 200), 2000, 1);

  // Stereo at the same rate: the wave is reloaded, and stays a flat square.
  ConfigureMixerSession(11, 2);
  ASSERT_TRUE(WaitForSlotLoads());
  ASSERT_NE(MixWaveHandle{Slots[2].Play.Wave}, 0u);
  EXPECT_EQ(SlotLevel(2), -6.02f);
  ASSERT_EQ(MixPlay(&Slots[2].Play), 0);
  EXPECT_NEAR(Peak(1000), 2000, 1) << "the reloaded wave and the new session keep the levels";
}

TEST_F(SlotLevelsTest, FadeAndStopTouchOnlyASlotThatSounds) {
  // Slots 0 and 1 share channel 0; slot 1 sounds there.
  LoadLooping(0, 0);
  LoadLooping(1, 0);
  LoadLooping(4, 4);
  ASSERT_EQ(MixPlay(&Slots[1].Play), 0);
  ASSERT_EQ(MixPlay(&Slots[4].Play), 0);
  Peak(100);
  EXPECT_TRUE(SlotSounding(1));
  EXPECT_FALSE(SlotSounding(0));
  EXPECT_FALSE(FadeSlot(0));
  EXPECT_FALSE(StopSlot(0));
  EXPECT_FALSE(FadeSlot(3)) << "no wave";
  EXPECT_EQ(Peak(2000), 16000) << "slot 1 untouched";

  EXPECT_TRUE(StopSlot(1));
  EXPECT_EQ(Peak(2000, 64), 8000) << "slot 4 plays on";
  EXPECT_FALSE(SlotSounding(1));

  SetSlotFadeMs(4, 500);
  EXPECT_TRUE(FadeSlot(4));
  Peak(11025 / 2 + 512);
  EXPECT_FALSE(SlotSounding(4));
  EXPECT_EQ(Peak(1000), 0);
}

TEST_F(SlotLevelsTest, FadeAllEndsEverySlotOverItsOwnTime) {
  LoadLooping(0, 0);
  LoadLooping(5, 5);
  ASSERT_EQ(MixPlay(&Slots[0].Play), 0);
  ASSERT_EQ(MixPlay(&Slots[5].Play), 0);
  Peak(100);
  SetFadeAllMs(1000);
  FadeAll();
  EXPECT_GT(Peak(11025 - 600), 0);
  Peak(1200);
  EXPECT_FALSE(SlotSounding(0));
  EXPECT_FALSE(SlotSounding(5));
  EXPECT_EQ(Peak(500), 0);
}

TEST_F(SlotLevelsTest, AreBoundedAsTheMixerBoundsThem) {
  SetSlotLevel(1, 20.0f);
  EXPECT_EQ(SlotLevel(1), MixLevelMax);
  SetSlotLevel(1, -75.0f);
  EXPECT_EQ(SlotLevel(1), MixLevelOff);
  SetSlotLevel(1, std::nanf(""));
  EXPECT_EQ(SlotLevel(1), MixLevelOff);
  SetSlotFadeMs(1, 10);
  EXPECT_EQ(SlotFadeMs(1), FadeMinMs);
  SetFadeAllMs(600000);
  EXPECT_EQ(FadeAllMs(), FadeMaxMs);
  BeginStartUp(77);
  EXPECT_EQ(SlotLevel(1), 0.0f);
  EXPECT_EQ(SlotFadeMs(1), DefaultFadeMs);
  EXPECT_EQ(FadeAllMs(), DefaultFadeMs);
  EXPECT_FALSE(LimiterOn());
  EndStartUp();
}

}  // namespace
