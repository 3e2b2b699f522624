// The outputs that run by themselves: the silent one keeps real time, the
// device one falls back to it (saying so once) when no device opens or the
// device is lost, and picks the device up again.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "MixerFixture.h"
#include "OutputWaits.h"
#include "SdlOutput.h"

namespace mixertest {
namespace {

using Clock = std::chrono::steady_clock;

struct Collected {
  std::vector<Notice> notices;
  static void Sink(void* context, MixWindowHandle window, uint16_t message) {
    static_cast<Collected*>(context)->notices.push_back({window, message});
  }
};

MixSessionHandle StartSession(MixOutputKind kind, uint16_t rateCode, uint16_t channels) {
  MixSetOutputKind(kind);
  const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, channels,
                           rateCode};
  const MixSessionHandle session = MixConfigureInit(&config);
  EXPECT_EQ(MixOpenChannel(session, 7, OpenAllChannels), 0);
  EXPECT_EQ(MixActivate(session, 1), 0);
  return session;
}

// A wave of `seconds` of a steady level in a 22 kHz mono session; 0 when
// it does not load.
MixWaveHandle LoadSteady(MixSessionHandle session, const TempDir& dir, const char* name,
                         double seconds) {
  const std::string path = dir.Path(name);
  WritePcm16(path, 22050, 1, std::vector<int16_t>(static_cast<size_t>(22050 * seconds), 1000));
  const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  EXPECT_NE(wave, 0u) << MixLastOpenError();
  return wave;
}

// Waits for the notice fd the way the program's event loop does and
// returns the seconds from `start` to the first notice delivered.
double SecondsUntilNotice(Collected& collected, Clock::time_point start, double limit) {
  while (collected.notices.empty()) {
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    if (spent > limit) return -1;
    pollfd p{MixNoticeFd(), POLLIN, 0};
    if (::poll(&p, 1, 50) == 1) MixDeliverNotices();
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SilentOutput, PlaysEndAndNoticesComeInRealTime) {
  TempDir dir;
  const MixSessionHandle session = StartSession(MixOutputKind::Silent, 22, 1);
  ASSERT_EQ(MixSessionOutputKind(session), MixOutputKind::Silent);
  const MixWaveHandle wave = LoadSteady(session, dir, "third.wav", 0.3);
  ASSERT_NE(wave, 0u);
  Collected collected;
  MixSetNoticeSink(&Collected::Sink, &collected);
  const PlayParams params{sizeof(PlayParams), session, 3, wave, 0x55, 0, 0};
  const auto start = Clock::now();
  ASSERT_EQ(MixPlay(&params), 0);
  const double seconds = SecondsUntilNotice(collected, start, 3.0);
  // One buffer (12 ms here) may be rendered ahead; the rest is the
  // machine's scheduling, given a wide margin.
  EXPECT_GE(seconds, 0.28);
  EXPECT_LE(seconds, 0.6);
  EXPECT_EQ(collected.notices, (std::vector<Notice>{{0x55, WaveDoneMessage}}));
  MixSetNoticeSink(nullptr, nullptr);
  MixCloseSession(session);
}

TEST(DeviceOutput, PlaysThroughTheDeviceAndNotifies) {
  TempDir dir;
  const MixSessionHandle session = StartSession(MixOutputKind::Device, 44, 2);
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::string(driver) == "dummy") {
    EXPECT_EQ(MixSessionOutputKind(session), MixOutputKind::Device);
  }
  // Small buffers: a press is heard within a few milliseconds.
  EXPECT_GT(MixSessionBufferFrames(session), 0u);
  EXPECT_LE(MixSessionBufferFrames(session), 512u);
  const std::string path = dir.Path("tenth.wav");
  WritePcm16(path, 44100, 2, std::vector<int16_t>(4410 * 2, 1000));
  const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  ASSERT_NE(wave, 0u);
  Collected collected;
  MixSetNoticeSink(&Collected::Sink, &collected);
  const PlayParams params{sizeof(PlayParams), session, 0, wave, 0x66, 0, 0};
  ASSERT_EQ(MixPlay(&params), 0);
  EXPECT_GT(SecondsUntilNotice(collected, Clock::now(), 3.0), 0);
  MixSetNoticeSink(nullptr, nullptr);
  MixCloseSession(session);
}

// Waits on the notice fd, as the program does, until MixNoSoundOutput says
// `missing`; false after `limit` seconds.
bool SoundOutputMissingWithin(bool missing, double limit) {
  const auto start = Clock::now();
  while (MixNoSoundOutput() != missing) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > limit) return false;
    pollfd p{MixNoticeFd(), POLLIN, 0};
    if (::poll(&p, 1, 50) == 1) MixDeliverNotices();
  }
  return true;
}

using mixcore::Within;

TEST(DeviceOutput, NoticesComeOnTimeAcrossALossAndTheDeviceComesBack) {
  TempDir dir;
  const MixSessionHandle session = StartSession(MixOutputKind::Device, 22, 1);
  ASSERT_EQ(MixSessionOutputKind(session), MixOutputKind::Device);
  EXPECT_FALSE(MixNoSoundOutput());
  const MixWaveHandle wave = LoadSteady(session, dir, "fifth.wav", 0.4);
  ASSERT_NE(wave, 0u);
  Collected collected;
  MixSetNoticeSink(&Collected::Sink, &collected);
  const PlayParams params{sizeof(PlayParams), session, 2, wave, 0x77, 0, 0};

  // Lost mid-play: the play goes on silently and ends on time.
  auto start = Clock::now();
  ASSERT_EQ(MixPlay(&params), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  mixcore::SdlOutput::BlockDeviceForTest(true);
  double seconds = SecondsUntilNotice(collected, start, 3.0);
  EXPECT_GE(seconds, 0.37);
  EXPECT_LE(seconds, 0.7);
  EXPECT_TRUE(SoundOutputMissingWithin(true, 1.0)) << "the loss is seen within a second";
  EXPECT_EQ(MixSessionOutputKind(session), MixOutputKind::Silent);

  // A play while the device is missing keeps real time too.
  collected.notices.clear();
  start = Clock::now();
  ASSERT_EQ(MixPlay(&params), 0);
  seconds = SecondsUntilNotice(collected, start, 3.0);
  EXPECT_GE(seconds, 0.37);
  EXPECT_LE(seconds, 0.7);

  mixcore::SdlOutput::BlockDeviceForTest(false);
  EXPECT_TRUE(SoundOutputMissingWithin(false, 2.5)) << "the device is tried about once a second";
  EXPECT_EQ(MixSessionOutputKind(session), MixOutputKind::Device);
  MixSetNoticeSink(nullptr, nullptr);
  MixCloseSession(session);
}

TEST(DeviceOutput, WithoutADeviceSessionsPlaySilentlyAndSaySoOnce) {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio already started in this process";
  // The driver the process had comes back after this case, for the cases
  // that run after it in the same process.
  const char* had = std::getenv("SDL_AUDIODRIVER");
  const std::optional<std::string> driver = had ? std::optional<std::string>(had) : std::nullopt;
  struct Restore {
    const std::optional<std::string>& driver;
    ~Restore() {
      if (driver)
        ::setenv("SDL_AUDIODRIVER", driver->c_str(), 1);
      else
        ::unsetenv("SDL_AUDIODRIVER");
    }
  } restore{driver};
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  // The device is asked for off the UI thread: the sessions run at once
  // and are missing it once the open has failed.
  const MixSessionHandle first = StartSession(MixOutputKind::Device, 11, 1);
  const MixSessionHandle second = StartSession(MixOutputKind::Device, 44, 2);
  EXPECT_TRUE(SoundOutputMissingWithin(true, 2.0));
  EXPECT_TRUE(Within(2.0, [&] {
    return MixSessionOutputKind(first) == MixOutputKind::Silent &&
           MixSessionOutputKind(second) == MixOutputKind::Silent;
  }));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(MixSessionOutputKind(first), MixOutputKind::Silent);
  EXPECT_EQ(MixSessionOutputKind(second), MixOutputKind::Silent);
  EXPECT_EQ(said.rfind("jingler: no audio output available (", 0), 0u) << said;
  EXPECT_NE(said.find("); playing silently\n"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  MixCloseSession(first);
  MixCloseSession(second);
}

}  // namespace
}  // namespace mixertest
