// A new session's format: a field counts only when flagged and valid;
// otherwise the session configured before decides (11 kHz mono before any).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>

#include "MixerTestWaves.h"
#include "mixer.h"

namespace mixertest {
namespace {

// Checks how a session's format is settled and which handles the mixer gives out. The table-driven
// test configures an optional earlier session, closes it, configures a second one and compares the
// format reported with the expected one. Because the mixer remembers the last format for the whole
// process, an earlier test can affect a later one: rows that rely on remembered values set them up
// first, and the default is checked in a separate process. The remaining tests cover refused
// configurations and the uniqueness of handles.
struct ConfigCase {
  const char* name;
  std::optional<MixerConfig> before;  // configured (and closed) first
  MixerConfig config;
  uint32_t rate;  // expected, in Hz
  uint16_t channels;
};
// GoogleTest finds this overload through the parameter's namespace and prints the row's name in
// place of its raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

// The first field of a configuration must hold the record's size, or the mixer refuses it.
constexpr uint16_t kSize = sizeof(MixerConfig);
constexpr uint32_t kBoth = ConfigChannels | ConfigSamplingRate;

class SessionFormat : public testing::TestWithParam<ConfigCase> {};

TEST_P(SessionFormat, FollowsTheFlaggedFieldsElseTheSessionBefore) {
  const ConfigCase& c = GetParam();
  MixSetOutputKind(MixOutputKind::Offline);
  // The earlier session is closed before the second is configured, so a value carried over shows
  // that the remembered format outlives its session.
  if (c.before) {
    const MixSessionHandle first = MixConfigureInit(&*c.before);
    ASSERT_NE(first, 0);
    ASSERT_EQ(MixCloseSession(first), 0);
  }
  const MixSessionHandle session = MixConfigureInit(&c.config);
  ASSERT_NE(session, 0);
  uint32_t rate = 0;
  uint16_t channels = 0;
  ASSERT_TRUE(MixSessionFormat(session, &rate, &channels));
  EXPECT_EQ(rate, c.rate);
  EXPECT_EQ(channels, c.channels);
  MixCloseSession(session);
}

// Rates are given in kHz codes and reported in Hz: 44 gives 44100, 22 gives 22050, 11 gives 11025.
// In UnflaggedFieldIgnored the second record flags only the rate, so its channel count of 1 is
// passed over and the 2 from before stays, giving 44100 Hz stereo. The names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Mixer, SessionFormat,
    testing::Values(ConfigCase{"BothFlagged", {}, {kSize, kBoth, 2, 44}, 44100, 2},
                    ConfigCase{"Rate22", {}, {kSize, kBoth, 1, 22}, 22050, 1},
                    ConfigCase{"OnlyChannelsChange",
                               MixerConfig{kSize, kBoth, 2, 44},
                               {kSize, ConfigChannels, 1, 0},
                               44100,
                               1},
                    ConfigCase{"OnlyRateChanges",
                               MixerConfig{kSize, kBoth, 2, 44},
                               {kSize, ConfigSamplingRate, 0, 22},
                               22050,
                               2},
                    ConfigCase{"UnflaggedFieldIgnored",
                               MixerConfig{kSize, kBoth, 2, 22},
                               {kSize, ConfigSamplingRate, 1, 44},
                               44100,
                               2},
                    // The program ORs the values themselves into the flags: rate 11 sets
                    // ConfigChannels while Channels is 0, channel count 2 sets
                    // ConfigSamplingRate while SamplingRate is 0.
                    ConfigCase{"FlaggedZeroRateKeepsThePrevious",
                               MixerConfig{kSize, kBoth, 1, 22},
                               {kSize, ConfigChannels | 2, 2, 0},
                               22050,
                               2},
                    ConfigCase{"FlaggedZeroChannelsKeepsThePrevious",
                               MixerConfig{kSize, kBoth, 2, 44},
                               {kSize, ConfigSamplingRate | 11, 0, 11},
                               11025,
                               2},
                    ConfigCase{"UnknownValuesKeepThePrevious",
                               MixerConfig{kSize, kBoth, 2, 22},
                               {kSize, kBoth, 3, 48},
                               22050,
                               2},
                    ConfigCase{"OtherFlagBitsMeanNothing",
                               MixerConfig{kSize, kBoth, 1, 11},
                               {kSize, 0xFFFFFFF0u, 2, 44},
                               11025,
                               1}),
    [](const auto& each) { return each.param.name; });

// Exits with 0 when the first session of this process is 11 kHz mono.
[[noreturn]] void ExitWithFirstSessionCheck() {
  MixSetOutputKind(MixOutputKind::Offline);
  // With no flag set, the 2 and 44 must be ignored; if they were used, the format would be 44100
  // Hz stereo and the exit code 1.
  const MixerConfig config{kSize, 0, 2, 44};
  uint32_t rate = 0;
  uint16_t channels = 0;
  MixSessionFormat(MixConfigureInit(&config), &rate, &channels);
  std::exit(rate == 11025 && channels == 1 ? 0 : 1);
}

// Before any session of the run, the fields left open mean 11 kHz mono. The
// check runs in a fresh process of its own, whatever ran before it here.
TEST(Mixer, FirstSessionOfTheRunDefaultsToElevenKilohertzMono) {
  // The threadsafe style runs the test binary anew for the child instead of only forking, so no
  // format remembered from earlier tests reaches it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithFirstSessionCheck(), testing::ExitedWithCode(0), "");
}

TEST(Mixer, ConfigurationWithAWrongSizeOrNoRecordIsRefused) {
  MixSetOutputKind(MixOutputKind::Offline);
  // The fields are valid apart from the size of 9, so the refusal can only come from the size.
  const MixerConfig config{9, kBoth, 2, 44};
  EXPECT_EQ(MixConfigureInit(&config), 0);
  EXPECT_EQ(MixConfigureInit(nullptr), 0);
}

TEST(Mixer, SessionAndWaveHandlesAreNeverZeroNorReused) {
  MixSetOutputKind(MixOutputKind::Offline);
  TempDir dir;
  const std::string path = dir.Path("w.wav");
  WritePcm16(path, 11025, 1, std::vector<int16_t>(10, 1));
  const MixerConfig config{kSize, kBoth, 1, 11};
  // Both sets outlive the loop, so a handle is compared with those of sessions already closed as
  // well: 20 sessions and 60 waves in all.
  std::set<MixSessionHandle> sessions;
  std::set<MixWaveHandle> waves;
  for (int i = 0; i < 20; ++i) {
    const MixSessionHandle session = MixConfigureInit(&config);
    ASSERT_NE(session, 0);
    EXPECT_TRUE(sessions.insert(session).second) << "session handle " << session << " again";
    for (int k = 0; k < 3; ++k) {
      const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
      ASSERT_NE(wave, 0u);
      EXPECT_TRUE(waves.insert(wave).second) << "wave handle " << wave << " again";
      // Freeing the second wave before the third is opened would expose a mixer that hands a freed
      // handle out again at once.
      if (k == 1) MixFreeWave(session, wave);
    }
    MixCloseSession(session);
  }
}

}  // namespace
}  // namespace mixertest
