// The UI thread racing a real audio thread: plays, flushes, frees, channel
// closes, deactivations and session closes while the output renders. Run
// under ThreadSanitizer (and AddressSanitizer) to see races and reads of
// freed waves; here it checks that the mixer keeps its word throughout.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

// Drives one session after another with random calls from the test's thread while the output
// renders. Each round configures a session, opens its channels, loads six waves, makes 1500 random
// calls and then closes the session without stopping its plays first. Two counters tie the rounds
// together: the sink counts the notices delivered, the play step counts the accepted plays that
// asked for one, and the first may not pass the second.
class Race : public testing::TestWithParam<MixOutputKind> {};

TEST_P(Race, UiCallsWhileTheAudioThreadRenders) {
  TempDir dir;
  // The seed is fixed and no pick depends on a play's result, so a run repeats the same calls;
  // only their timing against the audio thread changes.
  std::mt19937 rng(20261224);
  const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int files = 0;
  size_t noticesSeen = 0;
  MixSetNoticeSink([](void* seen, MixWindowHandle, uint16_t) { ++*static_cast<size_t*>(seen); },
                   &noticesSeen);
  size_t playsWithWindow = 0;
  for (int round = 0; round < 4; ++round) {
    MixSetOutputKind(GetParam());
    const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate,
                             static_cast<uint16_t>(1 + round % 2), 44};
    const MixSessionHandle session = MixConfigureInit(&config);
    ASSERT_NE(session, 0);
    ASSERT_EQ(MixOpenChannel(session, 7, OpenAllChannels), 0);
    ASSERT_EQ(MixActivate(session, 1), 0);
    std::vector<MixWaveHandle> waves;
    const auto load = [&] {
      const std::string path = dir.Path("r" + std::to_string(files++) + ".wav");
      const uint16_t ch = static_cast<uint16_t>(1 + round % 2);
      // From 1 to 300 frames, under 7 ms at 44.1 kHz, so plays keep ending and queues keep moving
      // while the calls arrive.
      WritePcm16(path, 44100, ch, std::vector<int16_t>((1 + pick(300)) * ch, 2000));
      const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
      ASSERT_NE(wave, 0u) << MixLastOpenError();
      waves.push_back(wave);
    };
    for (int k = 0; k < 6; ++k) load();
    for (int step = 0; step < 1500; ++step) {
      const int16_t channel = static_cast<int16_t>(pick(MixChannelCount));
      switch (pick(10)) {
        case 0: {
          // Nothing stops the wave first, so it may be sounding or queued when it is freed. Its
          // handle leaves the list at once, so no later play names it, and a fresh load keeps six
          // to pick from.
          const size_t at = static_cast<size_t>(pick(static_cast<int>(waves.size())));
          EXPECT_EQ(MixFreeWave(session, waves[at]), 0);
          waves.erase(waves.begin() + static_cast<std::ptrdiff_t>(at));
          load();
          break;
        }
        case 1:
          MixFlushChannel(session, channel, pick(4) == 0 ? AllChannels : 0);
          break;
        case 2:
          MixCloseChannel(session, channel, 0);
          MixOpenChannel(session, channel, 0);
          break;
        case 3:
          // Reached in about one step of 400, so roughly four times a round.
          if (pick(40) == 0) {
            MixActivate(session, 0);
            MixActivate(session, 1);
          }
          break;
        default: {
          static const uint32_t flags[] = {0, PlayClearQueue, PlayLruChannel, PlayHighPriority};
          const MixWindowHandle window = static_cast<MixWindowHandle>(pick(3));
          const uint16_t loops = pick(6) == 0 ? 0xFFFF : static_cast<uint16_t>(pick(3));
          const PlayParams params{sizeof(PlayParams),
                                  session,
                                  channel,
                                  waves[static_cast<size_t>(pick(static_cast<int>(waves.size())))],
                                  window,
                                  flags[pick(4)],
                                  loops};
          if (MixPlay(&params) == 0 && window != 0) ++playsWithWindow;
          break;
        }
      }
      if (step % 50 == 0) MixPump();
    }
    // Closed while it sounds, the audio thread in the middle of a buffer.
    ASSERT_EQ(MixCloseSession(session), 0);
    MixPump();
  }
  // Not an equality: an endless loop has no end of its own to report, and a flushed play's notice
  // can be dropped with it.
  EXPECT_LE(noticesSeen, playsWithWindow) << "a notice for a play that was never accepted";
  MixSetNoticeSink(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Outputs, Race,
                         testing::Values(MixOutputKind::Silent, MixOutputKind::Device),
                         [](const auto& each) {
                           return each.param == MixOutputKind::Silent ? "Silent" : "Device";
                         });

}  // namespace
}  // namespace mixertest
