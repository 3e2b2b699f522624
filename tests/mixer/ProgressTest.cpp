// What the mixer publishes about each channel for the window to show: the
// wave sounding and where its current pass is, as of the last buffer mixed.
#include <gtest/gtest.h>

#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

struct Seen {
  MixWaveHandle wave;
  uint32_t position;
  bool operator==(const Seen&) const = default;
};
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{wave " << s.wave << ", at " << s.position << "}";
}

Seen ProgressOf(const OfflineMixer& mixer, int channel) {
  Seen seen{99, 99};
  EXPECT_TRUE(MixChannelProgress(mixer.Session(), channel, &seen.wave, &seen.position));
  return seen;
}

TEST(ChannelProgress, FollowsOncePlaysLoopsAndCuts) {
  OfflineMixer mixer;
  const MixWaveHandle once = mixer.LoadConstant(100, 1000);
  const MixWaveHandle loop = mixer.LoadConstant(200, 300);
  EXPECT_EQ(ProgressOf(mixer, 0), (Seen{0, 0})) << "idle before any play";

  ASSERT_EQ(mixer.Play(once, 0), 0);
  ASSERT_EQ(mixer.Play(loop, 3, 0, 0xFFFF), 0);
  mixer.Render(250);
  EXPECT_EQ(ProgressOf(mixer, 0), (Seen{once, 250}));
  EXPECT_EQ(ProgressOf(mixer, 3), (Seen{loop, 250}));
  EXPECT_EQ(ProgressOf(mixer, 1), (Seen{0, 0}));

  mixer.Render(250);  // the loop's second pass is 200 frames in
  EXPECT_EQ(ProgressOf(mixer, 0), (Seen{once, 500}));
  EXPECT_EQ(ProgressOf(mixer, 3), (Seen{loop, 200}));

  mixer.Render(500);  // the one-shot ends on the buffer's last frame
  EXPECT_EQ(ProgressOf(mixer, 0), (Seen{0, 0}));

  ASSERT_EQ(MixFlushChannel(mixer.Session(), 3, 0), 0);
  mixer.Render(1);
  EXPECT_EQ(ProgressOf(mixer, 3), (Seen{0, 0}));
}

// While nothing renders, the cut of a wave being freed is applied at once,
// and shows at once: the window must not keep showing a sound that no
// longer plays.
TEST(ChannelProgress, ACutWhileNothingRendersClearsItAtOnce) {
  for (const bool inactive : {false, true}) {
    SCOPED_TRACE(inactive ? "inactive session" : "offline output");
    OfflineMixer mixer;
    const MixWaveHandle loop = mixer.LoadConstant(200, 300);
    ASSERT_EQ(mixer.Play(loop, 5, 0, 0xFFFF), 0);
    mixer.Render(100);
    ASSERT_EQ(ProgressOf(mixer, 5), (Seen{loop, 100}));
    if (inactive) {
      ASSERT_EQ(MixActivate(mixer.Session(), 0), 0);
    }
    ASSERT_EQ(MixFreeWave(mixer.Session(), loop), 0);
    EXPECT_EQ(ProgressOf(mixer, 5), (Seen{0, 0}));
  }
}

TEST(ChannelProgress, QueuedPlayTakesOverWhenTheCurrentEnds) {
  OfflineMixer mixer;
  const MixWaveHandle first = mixer.LoadConstant(100, 100);
  const MixWaveHandle second = mixer.LoadConstant(200, 400);
  ASSERT_EQ(mixer.Play(first, 2), 0);
  ASSERT_EQ(mixer.Play(second, 2), 0);
  mixer.Render(150);
  EXPECT_EQ(ProgressOf(mixer, 2), (Seen{second, 50}));
}

TEST(ChannelProgress, RefusesUnknownSessionsAndChannels) {
  OfflineMixer mixer;
  MixWaveHandle wave = 7;
  uint32_t position = 7;
  for (const auto& [session, channel] :
       std::vector<std::pair<MixSessionHandle, int>>{{0, 0},
                                                     {0xFFFF, 0},
                                                     {mixer.Session(), -1},
                                                     {mixer.Session(), MixChannelCount}}) {
    EXPECT_FALSE(MixChannelProgress(session, channel, &wave, &position))
        << session << "/" << channel;
    EXPECT_EQ(wave, 7u);
    EXPECT_EQ(position, 7u);
  }
}

}  // namespace
}  // namespace mixertest
