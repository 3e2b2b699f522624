// Waves and sessions released while they sound, on every kind of output:
// the audio thread must never read freed memory (run under AddressSanitizer
// to see it), and released handles must do nothing afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "MixerFixture.h"

// Found by argument-dependent lookup, so it lives beside the type.
void PrintTo(MixOutputKind kind, std::ostream* os) {
  *os << (kind == MixOutputKind::Device   ? "Device"
          : kind == MixOutputKind::Silent ? "Silent"
                                          : "Offline");
}

namespace mixertest {
namespace {

using namespace std::chrono_literals;

// A session of the given kind with all channels open, sounding; it renders
// by itself unless offline, in which case Advance renders.
class SoundingSession {
 public:
  explicit SoundingSession(MixOutputKind kind) : kind_(kind) {
    MixSetOutputKind(kind);
    const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, 2, 44};
    session_ = MixConfigureInit(&config);
    EXPECT_NE(session_, 0);
    EXPECT_EQ(MixOpenChannel(session_, 7, OpenAllChannels), 0);
    EXPECT_EQ(MixActivate(session_, 1), 0);
  }
  ~SoundingSession() { MixCloseSession(session_); }

  MixSessionHandle Session() const { return session_; }

  MixWaveHandle Load(size_t frames, int16_t value) {
    const std::string path = dir_.Path("w" + std::to_string(count_++) + ".wav");
    WritePcm16(path, 44100, 2, std::vector<int16_t>(frames * 2, value));
    const MixWaveHandle wave = MixOpenWave(session_, path.c_str(), 0, OpenFromFile);
    EXPECT_NE(wave, 0u) << MixLastOpenError();
    return wave;
  }

  void Play(MixWaveHandle wave, int16_t channel, uint16_t loops) {
    const PlayParams params{sizeof(PlayParams), session_, channel, wave, 0, 0, loops};
    EXPECT_EQ(MixPlay(&params), 0);
  }

  // Lets some audio go by.
  void Advance() {
    if (kind_ == MixOutputKind::Offline) {
      std::vector<int16_t> out(300 * 2);
      MixRenderOffline(session_, out.data(), 300);
    } else {
      std::this_thread::sleep_for(30ms);
    }
  }

 private:
  MixOutputKind kind_;
  TempDir dir_;
  int count_ = 0;
  MixSessionHandle session_ = 0;
};

class Release : public testing::TestWithParam<MixOutputKind> {};

TEST_P(Release, FreeingSoundingAndQueuedWavesLeavesNothingBehind) {
  SoundingSession s(GetParam());
  std::vector<MixWaveHandle> waves;
  for (int16_t ch = 0; ch < MixChannelCount; ++ch) {
    waves.push_back(s.Load(2000, 1000));
    s.Play(waves.back(), ch, 0xFFFF);
    waves.push_back(s.Load(2000, 2000));
    s.Play(waves.back(), ch, 0);  // queued behind
  }
  s.Advance();
  for (MixWaveHandle wave : waves) {
    EXPECT_EQ(MixFreeWave(s.Session(), wave), 0);
    s.Advance();
  }
  for (MixWaveHandle wave : waves) {
    EXPECT_EQ(MixWaveFrames(s.Session(), wave), 0u);
    EXPECT_NE(MixFreeWave(s.Session(), wave), 0) << "a wave is freed once";
    const PlayParams params{sizeof(PlayParams), s.Session(), 0, wave, 0, 0, 0};
    EXPECT_NE(MixPlay(&params), 0) << "a freed wave does not play";
  }
  s.Advance();
  MixPump();
}

TEST_P(Release, ClosingASoundingSessionEndsItsHandle) {
  auto s = std::make_unique<SoundingSession>(GetParam());
  const MixSessionHandle session = s->Session();
  const MixWaveHandle wave = s->Load(3000, 1000);
  for (int16_t ch = 0; ch < MixChannelCount; ++ch) s->Play(wave, ch, 0xFFFF);
  s->Advance();
  ASSERT_EQ(MixCloseSession(session), 0);
  // Every later call with the handle does nothing.
  const PlayParams params{sizeof(PlayParams), session, 0, wave, 0, 0, 0};
  EXPECT_NE(MixPlay(&params), 0);
  EXPECT_NE(MixFreeWave(session, wave), 0);
  EXPECT_NE(MixActivate(session, 1), 0);
  EXPECT_NE(MixOpenChannel(session, 7, OpenAllChannels), 0);
  EXPECT_NE(MixFlushChannel(session, 7, AllChannels), 0);
  EXPECT_NE(MixCloseChannel(session, 7, AllChannels), 0);
  EXPECT_NE(MixCloseSession(session), 0);
  EXPECT_EQ(MixOpenWave(session, "/nonexistent.wav", 0, OpenFromFile), 0u);
  EXPECT_EQ(MixWaveFrames(session, wave), 0u);
  MixPump();
}

// The program replaces a session by freeing its waves first, then
// deactivating, closing its channels and closing it, all while it sounds.
TEST_P(Release, ReplacingASessionInTheProgramsOrder) {
  SoundingSession s(GetParam());
  std::vector<MixWaveHandle> waves;
  for (int16_t ch = 0; ch < MixChannelCount; ++ch) {
    waves.push_back(s.Load(1500, static_cast<int16_t>(100 * ch)));
    s.Play(waves.back(), ch, 0xFFFF);
  }
  s.Advance();
  for (MixWaveHandle wave : waves) EXPECT_EQ(MixFreeWave(s.Session(), wave), 0);
  EXPECT_EQ(MixActivate(s.Session(), 0), 0);
  EXPECT_EQ(MixCloseChannel(s.Session(), 7, AllChannels), 0);
  EXPECT_EQ(MixCloseSession(s.Session()), 0);
  MixPump();
}

INSTANTIATE_TEST_SUITE_P(Mixer, Release,
                         testing::Values(MixOutputKind::Offline, MixOutputKind::Silent,
                                         MixOutputKind::Device),
                         [](const auto& each) {
                           std::ostringstream name;
                           PrintTo(each.param, &name);
                           return name.str();
                         });

TEST(Mixer, FreeingAnotherSessionsWaveDoesNothing) {
  OfflineMixer owner(22, 1);
  const MixWaveHandle wave = owner.LoadConstant(700, 400);
  OfflineMixer other(22, 1);
  ASSERT_EQ(owner.Play(wave, 0), 0);
  EXPECT_NE(MixFreeWave(other.Session(), wave), 0);
  EXPECT_NE(MixFreeWave(owner.Session(), 0), 0);
  const auto out = owner.Render(400);
  EXPECT_EQ(out, std::vector<int16_t>(400, 700));
  EXPECT_EQ(MixWaveFrames(owner.Session(), wave), 400u);
}

TEST(Mixer, DeactivatingKeepsPlaysWhereTheyAre) {
  OfflineMixer mixer(44, 1);
  std::vector<int16_t> wave(300);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>(i * 3 - 400);
  ASSERT_EQ(mixer.Play(mixer.Load(wave), 4, 0, 0, 8), 0);
  auto out = mixer.Render(120);
  ASSERT_EQ(MixActivate(mixer.Session(), 0), 0);
  std::vector<int16_t> ignored(50);
  EXPECT_EQ(MixRenderOffline(mixer.Session(), ignored.data(), 50), 0u)
      << "a stopped output renders nothing";
  EXPECT_TRUE(mixer.Pump().empty());
  ASSERT_EQ(MixActivate(mixer.Session(), 1), 0);
  const auto rest = mixer.Render(200);
  EXPECT_EQ(out, std::vector<int16_t>(wave.begin(), wave.begin() + 120));
  // As on a device: the play moved on through the fade-out the device was
  // handed, and comes back fading in from there.
  constexpr int ramp = 64;
  const size_t resumeAt = 120 + ramp;
  for (int f = 0; f < ramp; ++f)
    ASSERT_NEAR(rest[f], wave[resumeAt + f] * f / ramp, 1) << "frame " << f;
  for (size_t f = ramp; f < rest.size(); ++f)
    ASSERT_EQ(rest[f], resumeAt + f < wave.size() ? wave[resumeAt + f] : 0) << "frame " << f;
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{8, WaveDoneMessage}}));
}

TEST(Mixer, PlaysSentWhileStoppedStartWhenResumed) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(900, 20);
  ASSERT_EQ(MixActivate(mixer.Session(), 0), 0);
  // More requests than fit in the command ring at once.
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(mixer.Play(wave, 1, PlayClearQueue), 0) << "request " << i;
  }
  ASSERT_EQ(mixer.Play(wave, 2), 0);
  ASSERT_EQ(MixActivate(mixer.Session(), 1), 0);
  const auto out = mixer.Render(30);
  for (size_t i = 0; i < 20; ++i) ASSERT_EQ(out[i], 1800) << "frame " << i;
}

}  // namespace
}  // namespace mixertest
