// The cue mix through the library's calls, away from any server: on an
// offline session the cue plays on the silent output, in real time, where
// what it refuses, when it ends and what a freed wave does can be seen.
#include <gtest/gtest.h>

#include <vector>

#include "MixerFixture.h"
#include "OutputWaits.h"
#include "mixer.h"

namespace mixertest {
namespace {

using mixcore::Within;

TEST(Cue, RefusesWhatItCannotPlay) {
  OfflineMixer mixer(22, 1);
  OfflineMixer other(22, 1);
  const MixWaveHandle wave = mixer.LoadConstant(1000, 2205);
  const MixWaveHandle foreign = other.LoadConstant(1000, 2205);
  struct Row {
    const char* name;
    MixSessionHandle session;
    MixWaveHandle wave;
  };
  // No cue output chosen yet: every cue is refused.
  EXPECT_NE(MixCue(mixer.Session(), wave), 0);
  ASSERT_EQ(MixSetCueDevice(mixer.Session(), ""), 0);
  for (const Row& row : {Row{"unknown session", 0xFFFE, wave},
                         Row{"another session's wave", mixer.Session(), foreign},
                         Row{"unknown wave", mixer.Session(), 999999}}) {
    SCOPED_TRACE(row.name);
    EXPECT_NE(MixCue(row.session, row.wave), 0);
    EXPECT_EQ(MixCueWave(row.session), 0u);
  }
  EXPECT_NE(MixSetCueDevice(0xFFFE, ""), 0);
  EXPECT_NE(MixSetOutputDevice(0xFFFE, "house"), 0);
  EXPECT_FALSE(MixCueDeviceFallenBack(mixer.Session()));
}

// A cue plays once and ends by itself; a second cue replaces the first; a
// cut, QUIET! and a freed wave end it at once (the freed wave's memory
// going while the cue output still read it shows under ASan), and the main
// mix hears none of it.
TEST(Cue, EndsByItselfOrWhenCut) {
  OfflineMixer mixer(22, 1);
  const MixWaveHandle shortWave = mixer.LoadConstant(1000, 2205);  // 0.1 s
  const MixWaveHandle longWave = mixer.LoadConstant(2000, 22050 * 5);
  ASSERT_EQ(MixSetCueDevice(mixer.Session(), ""), 0);

  ASSERT_EQ(MixCue(mixer.Session(), shortWave), 0);
  EXPECT_EQ(MixCueWave(mixer.Session()), shortWave);
  EXPECT_TRUE(Within(2, [&] { return MixCueWave(mixer.Session()) == 0; }))
      << "a short cue never ended";

  ASSERT_EQ(MixCue(mixer.Session(), longWave), 0);
  EXPECT_TRUE(Within(1, [&] { return MixCueWave(mixer.Session()) == longWave; }));
  for (const int16_t sample : mixer.Render(2205))
    ASSERT_EQ(sample, 0) << "the main mix heard the cue";

  struct Row {
    const char* name;
    void (*cut)(OfflineMixer&, MixWaveHandle);
  };
  const Row rows[] = {
      {"cue of wave 0", [](OfflineMixer& m, MixWaveHandle) { MixCue(m.Session(), 0); }},
      {"QUIET!",
       [](OfflineMixer& m, MixWaveHandle) { MixFlushChannel(m.Session(), 7, AllChannels); }},
      {"freed wave", [](OfflineMixer& m, MixWaveHandle w) { MixFreeWave(m.Session(), w); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MixWaveHandle wave = mixer.LoadConstant(3000, 22050 * 5);
    ASSERT_EQ(MixCue(mixer.Session(), wave), 0);
    ASSERT_TRUE(Within(1, [&] { return MixCueWave(mixer.Session()) == wave; }));
    row.cut(mixer, wave);
    EXPECT_EQ(MixCueWave(mixer.Session()), 0u);
  }
}

}  // namespace
}  // namespace mixertest
