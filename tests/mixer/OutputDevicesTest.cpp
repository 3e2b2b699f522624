// The outputs' devices on a private PulseAudio server with the null sinks
// "house" and "phones" besides its default "jtest" (with_sinks.sh): the
// list and its changes, a play on the chosen sink, a move while a loop
// plays, the fall back to the default while the chosen sink is away and the
// return, and the cue output. What each sink plays is recorded from its
// monitor with parec, sample for sample: the sinks run at the test's own
// rate and format, and the loop's samples count its frames, so where each
// recorded sample came from in the loop is known exactly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MixEngine.h"
#include "MixerTestWaves.h"
#include "OutputDevices.h"
#include "OutputWaits.h"
#include "PulseOutput.h"
#include "SdlOutput.h"
#include "mixer.h"

extern char** environ;

namespace mixcore {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr uint32_t kRate = 22050;
// The loop's frame i sounds as kBase + i: never silent, and each value
// names its frame.
constexpr int16_t kBase = 1000;
constexpr uint32_t kLoopFrames = 30000;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

std::vector<int16_t> CountingLoop() {
  std::vector<int16_t> wave(kLoopFrames);
  for (uint32_t i = 0; i < kLoopFrames; ++i) wave[i] = static_cast<int16_t>(kBase + i);
  return wave;
}

// One sink's monitor, recorded by parec from construction to destruction,
// each sample stamped with the time it reached this process (a block's
// last sample when the block arrives, the ones before it a frame earlier
// each): both monitors' stamps are late by the same recording latency.
class MonitorRecording {
 public:
  explicit MonitorRecording(const std::string& sink) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string device = "--device=" + sink + ".monitor";
    const char* argv[] = {
        "parec",        device.c_str(),     "--raw", "--format=s16le", "--rate=22050",
        "--channels=1", "--latency-msec=5", nullptr};
    if (::posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    fd_ = fds[0];
    reader_ = std::thread([this] { Read(); });
  }
  ~MonitorRecording() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  struct Sample {
    Clock::time_point at;
    int16_t value;
  };
  std::vector<Sample> Samples() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return samples_;
  }
  // Whether anything but silence came after `since`.
  bool SoundAfter(Clock::time_point since) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(samples_.begin(), samples_.end(),
                       [&](const Sample& s) { return s.at > since && s.value != 0; });
  }
  // How many samples came after the last one that was not silence, in the
  // monitor's own order (all of them when none sounded). The stamps cannot
  // tell this: a block that a busy machine delivers late carries a backlog
  // stamped back from its arrival, so its first samples may be stamped
  // before the last ones of the block before it.
  size_t SilentTail() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto last = std::find_if(samples_.rbegin(), samples_.rend(),
                                   [](const Sample& s) { return s.value != 0; });
    return static_cast<size_t>(last - samples_.rbegin());
  }
  // True once the recorder has delivered anything (its stream runs).
  bool Running() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !samples_.empty();
  }

 private:
  void Read() {
    int16_t block[512];
    for (;;) {
      const ssize_t got = ::read(fd_, block, sizeof block);
      if (got <= 0) return;
      const auto now = Clock::now();
      const size_t n = static_cast<size_t>(got) / sizeof(int16_t);
      const std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = 0; i < n; ++i)
        samples_.push_back(
            Sample{now - std::chrono::microseconds((n - 1 - i) * 1000000ull / kRate), block[i]});
    }
  }

  pid_t pid_ = 0;
  int fd_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<Sample> samples_;
};

class PulseSinks : public testing::Test {
 protected:
  void SetUp() override {
    if (ServerPid() == 0 || Shell("pactl list short sinks").find("phones") == std::string::npos)
      GTEST_SKIP() << "no private sound server with the sinks house and phones";
  }
  void TearDown() override {
    if (output_) output_->Stop();
    // A sink a test unloaded comes back for the next.
    if (Shell("pactl list short sinks").find("phones") == std::string::npos) LoadPhones();
  }
  static void LoadPhones() {
    Shell(
        "pactl load-module module-null-sink sink_name=phones rate=22050 channels=1 format=s16le "
        "sink_properties=device.description=Phones");
  }
  static void UnloadPhones() {
    // The module's index, from its arguments.
    const std::string modules = Shell("pactl list short modules");
    const size_t at = modules.find("sink_name=phones");
    ASSERT_NE(at, std::string::npos) << modules;
    const size_t line = modules.rfind('\n', at);
    const std::string index = modules.substr(line == std::string::npos ? 0 : line + 1);
    Shell("pactl unload-module " + index.substr(0, index.find_first_of(" \t")));
  }
  // Starts the output with `device` chosen and the counting loop playing.
  void StartLoop(const std::string& device) {
    output_ = std::make_unique<PulseOutput>(engine_, kRate, 1, -1);
    output_->ChooseDevice(device);
    ASSERT_TRUE(output_->Start(nullptr));
    ASSERT_TRUE(SendPlay(engine_, loop_, kLoopForever));
    output_->Wake();
  }

  const std::vector<int16_t> loop_ = CountingLoop();
  MixEngine engine_{kRate, 1, -1};
  std::unique_ptr<PulseOutput> output_;
};

// The latency `sink` is configured for, in frames: how far ahead of its
// clock a null sink renders, and so posts to its monitor, at most. 0 when
// the server does not say.
uint32_t ConfiguredLatencyFrames(const std::string& sink) {
  const std::string sinks = Shell("LC_ALL=C pactl list sinks");
  const size_t named = sinks.find("Name: " + sink + "\n");
  if (named == std::string::npos) return 0;
  const size_t line = sinks.find("Latency:", named);
  const size_t configured = sinks.find("configured ", line);
  if (line == std::string::npos || configured == std::string::npos) return 0;
  const unsigned long long usec = std::strtoull(sinks.c_str() + configured + 11, nullptr, 10);
  return static_cast<uint32_t>(usec * kRate / 1000000);
}

bool Listed(const std::string& name, const char* description = nullptr) {
  uint32_t version = 0;
  for (const OutputDevice& device : OutputDevices::Instance().Snapshot(&version))
    if (device.name == name) return description == nullptr || device.description == description;
  return false;
}

// The list comes from the server, descriptions and all, and follows sinks
// as they are added and removed.
TEST_F(PulseSinks, TheListFollowsTheServersSinks) {
  output_ = std::make_unique<PulseOutput>(engine_, kRate, 1, -1);
  ASSERT_TRUE(output_->Start(nullptr));
  ASSERT_TRUE(Within(
      3, [] { return Listed("house", "House") && Listed("phones", "Phones") && Listed("jtest"); }));
  const uint32_t before = OutputDevices::Instance().Version();
  UnloadPhones();
  EXPECT_TRUE(Within(3, [] { return !Listed("phones"); })) << "a removed sink stays listed";
  EXPECT_GT(OutputDevices::Instance().Version(), before);
  LoadPhones();
  EXPECT_TRUE(Within(3, [] { return Listed("phones", "Phones"); }))
      << "an added sink is not listed";
}

// A play goes to the sink chosen before it, not to the default.
TEST_F(PulseSinks, APlaySoundsOnTheChosenSinkAlone) {
  MonitorRecording house("house"), jtest("jtest");
  ASSERT_TRUE(Within(3, [&] { return house.Running() && jtest.Running(); }));
  const auto start = Clock::now();
  StartLoop("house");
  EXPECT_TRUE(Within(3, [&] { return house.SoundAfter(start); })) << "nothing on house";
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(jtest.SoundAfter(start)) << "the default sink heard it";
  EXPECT_FALSE(output_->DeviceFallenBack());
}

// A sink that is not there plays on the default, and says so.
TEST_F(PulseSinks, AChosenSinkThatIsNotThereSoundsOnTheDefault) {
  MonitorRecording jtest("jtest");
  ASSERT_TRUE(Within(3, [&] { return jtest.Running(); }));
  const auto start = Clock::now();
  StartLoop("gone_sink");
  EXPECT_TRUE(Within(3, [&] { return jtest.SoundAfter(start); })) << "nothing on the default sink";
  EXPECT_TRUE(Within(1, [&] { return output_->DeviceFallenBack(); }));
}

// Choosing another sink while a loop plays moves the stream: the new sink
// sounds within 100 ms, the seam's gap is at most 50 ms, and the loop goes
// on where it was, nothing heard twice.
TEST_F(PulseSinks, AMoveWhileALoopPlaysIsHeardAtOnceWithoutARepeat) {
  MonitorRecording house("house"), phones("phones");
  ASSERT_TRUE(Within(3, [&] { return house.Running() && phones.Running(); }));
  const auto start = Clock::now();
  StartLoop("house");
  ASSERT_TRUE(Within(3, [&] { return house.SoundAfter(start); }));
  std::this_thread::sleep_for(milliseconds(400));
  const uint32_t renderedAhead = ConfiguredLatencyFrames("house");
  const auto chosen = Clock::now();
  output_->ChooseDevice("phones");
  ASSERT_TRUE(Within(2, [&] { return phones.SoundAfter(chosen); })) << "nothing on phones";
  std::this_thread::sleep_for(milliseconds(400));

  std::optional<MonitorRecording::Sample> lastOnHouse, firstOnPhones;
  for (const auto& s : house.Samples())
    if (s.value != 0) lastOnHouse = s;
  for (const auto& s : phones.Samples())
    if (s.value != 0 && !firstOnPhones) firstOnPhones = s;
  ASSERT_TRUE(lastOnHouse && firstOnPhones);
  const double heardAfterMs =
      std::chrono::duration<double, std::milli>(firstOnPhones->at - chosen).count();
  const double gapMs =
      std::chrono::duration<double, std::milli>(firstOnPhones->at - lastOnHouse->at).count() -
      1000.0 / kRate;
  const int skipped =
      (firstOnPhones->value - lastOnHouse->value - 1 + static_cast<int>(kLoopFrames)) %
      static_cast<int>(kLoopFrames);
  std::printf(
      "phones sounds %.1f ms after the choice; gap %.1f ms; %d frames (%.1f ms) of the loop not "
      "heard\n",
      heardAfterMs, gapMs, skipped, skipped * 1000.0 / kRate);
  EXPECT_LE(heardAfterMs, 100.0);
  EXPECT_LE(gapMs, 50.0);
  // A repeat shows as phones starting on a frame house had played: a skip
  // of nearly the whole loop. The server moves the stream from the frame
  // house's clock stands at and rewinds house, but a null sink has already
  // rendered, and posted to its monitor, up to its configured latency past
  // that clock (seen: 14 and 31 frames). A rewind on a sound card takes
  // back what was never heard; the monitor cannot. So the repeat is held to
  // that latency: anything longer is the program's, which writes ahead of
  // the server by its whole buffer.
  const int repeated =
      skipped > static_cast<int>(kLoopFrames) / 2 ? static_cast<int>(kLoopFrames) - skipped : 0;
  std::printf("house renders up to %u frames ahead; %d frames heard twice\n", renderedAhead,
              repeated);
  EXPECT_LE(repeated, static_cast<int>(std::max(renderedAhead, kRate / 1000)))
      << "the loop repeated at the seam";
  if (repeated == 0) {
    EXPECT_LT(skipped, static_cast<int>(kRate / 20)) << "the loop jumped at the seam";
  }
  // The stream left house: its monitor falls silent for good, a fifth of a
  // second of silence after its last sound once the recording has caught up.
  EXPECT_TRUE(Within(2, [&] { return house.SilentTail() >= kRate / 5; })) << "house still sounds";
}

// The chosen sink goes away while it plays: the output says so and plays
// on the default; it comes back: the output plays on it again.
TEST_F(PulseSinks, AChosenSinkThatGoesIsStoodInForUntilItReturns) {
  MonitorRecording jtest("jtest");
  ASSERT_TRUE(Within(3, [&] { return jtest.Running(); }));
  StartLoop("phones");
  ASSERT_TRUE(Within(3, [&] { return !output_->Sleeping(); }));
  std::this_thread::sleep_for(milliseconds(300));
  testing::internal::CaptureStderr();
  const auto gone = Clock::now();
  UnloadPhones();
  const bool told = Within(3, [&] { return output_->DeviceFallenBack(); });
  const bool onDefault = Within(3, [&] { return jtest.SoundAfter(gone); });
  LoadPhones();
  MonitorRecording phones("phones");
  const auto back = Clock::now();
  const bool returned = Within(3, [&] { return !output_->DeviceFallenBack(); });
  const bool heardBack = Within(4, [&] { return phones.SoundAfter(back); });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(told) << "the fall back is not published";
  EXPECT_TRUE(onDefault) << "the default sink does not play the loop";
  EXPECT_TRUE(returned) << "the return is not published";
  EXPECT_TRUE(heardBack) << "the loop does not sound on phones again";
  EXPECT_NE(said.find("jingler: the audio output's device \"phones\" is not there; playing on the "
                      "default device"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("jingler: the audio output plays on \"phones\" again"), std::string::npos)
      << said;
  EXPECT_FALSE(output_->MissingDevice()) << "the fall back counted as a lost server";
}

// The SDL fallback (SDL's dummy driver here) lists SDL's devices at each
// open, and a chosen device that SDL lacks opens SDL's default, said so.
TEST(SdlDevices, AChosenDeviceSdlLacksOpensTheDefaultAndSaysSo) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::string(driver) != "dummy")
    GTEST_SKIP() << "needs SDL's dummy driver";
  const std::vector<int16_t> wave(kRate, 1000);
  MixEngine engine(kRate, 1, -1);
  SdlOutput output(engine, kRate, 1, -1);
  output.ChooseDevice("no such device");
  // Another test's output may have published the same list before.
  OutputDevices::Instance().ResetForTest();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(SendPlay(engine, wave, kLoopForever));
  ASSERT_TRUE(output.Start(nullptr));
  const bool fell = Within(3, [&] { return output.DeviceFallenBack(); });
  output.Stop();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fell);
  EXPECT_GT(OutputDevices::Instance().Version(), 0u) << "SDL's devices were not listed";
  EXPECT_NE(said.find("device \"no such device\" is not there"), std::string::npos) << said;
}

// A session on the device, its main output on house, with the counting
// loop as a wave: the cue output through the library's calls.
class CueOutput : public PulseSinks {
 protected:
  void SetUp() override {
    PulseSinks::SetUp();
    if (IsSkipped()) return;
    MixSetOutputKind(MixOutputKind::Device);
    const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, 1, 22};
    session_ = MixConfigureInit(&config);
    ASSERT_NE(session_, 0);
    ASSERT_EQ(MixOpenChannel(session_, 0, OpenAllChannels), 0);
    ASSERT_EQ(MixSetOutputDevice(session_, "house"), 0);
    ASSERT_EQ(MixActivate(session_, 1), 0);
    mixertest::WritePcm16(dir_.Path("loop.wav"), kRate, 1, loop_);
    wave_ = MixOpenWave(session_, dir_.Path("loop.wav").c_str(), 0, OpenFromFile);
    ASSERT_NE(wave_, 0u) << MixLastOpenError();
  }
  void TearDown() override {
    if (session_ != 0) MixCloseSession(session_);
    PulseSinks::TearDown();
  }
  // The streams the server plays for this process.
  static int OurStreams() {
    const std::string inputs = Shell("pactl list sink-inputs");
    int count = 0;
    for (size_t at = inputs.find("media.name = \"Sound board\""); at != std::string::npos;
         at = inputs.find("media.name = \"Sound board\"", at + 1))
      ++count;
    return count;
  }

  mixertest::TempDir dir_;
  MixSessionHandle session_ = 0;
  MixWaveHandle wave_ = 0;
};

// A PFL plays on the cue sink alone, plays out by itself, and leaves no
// stream open once it has; QUIET! cuts the cue and the main output alike.
TEST_F(CueOutput, ACueSoundsOnTheCueSinkAloneAndQuietCutsBoth) {
  MonitorRecording house("house"), phones("phones");
  ASSERT_TRUE(Within(3, [&] { return house.Running() && phones.Running(); }));
  EXPECT_NE(MixCue(session_, wave_), 0) << "a cue with no cue output chosen was taken";
  ASSERT_EQ(MixSetCueDevice(session_, "phones"), 0);
  // Chosen, and nothing cues: no stream.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(OurStreams(), 0);

  const auto cued = Clock::now();
  ASSERT_EQ(MixCue(session_, wave_), 0);
  EXPECT_EQ(MixCueWave(session_), wave_);
  EXPECT_TRUE(Within(2, [&] { return phones.SoundAfter(cued); })) << "nothing on phones";
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(house.SoundAfter(cued)) << "the house heard the cue";
  EXPECT_TRUE(Within(3, [&] { return MixCueWave(session_) == 0; }))
      << "the cue did not end with its sound";
  EXPECT_TRUE(Within(2, [&] { return OurStreams() == 0; })) << "the cue's stream stays open";

  // Both sound; QUIET! silences both.
  PlayParams play{sizeof(PlayParams), session_, 0, wave_, 0, PlayClearQueue, 0xFFFF};
  ASSERT_EQ(MixPlay(&play), 0);
  ASSERT_EQ(MixCue(session_, wave_), 0);
  const auto both = Clock::now();
  ASSERT_TRUE(Within(2, [&] { return house.SoundAfter(both) && phones.SoundAfter(both); }));
  MixFlushChannel(session_, 7, AllChannels);
  const auto quiet = Clock::now() + milliseconds(100);
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_FALSE(house.SoundAfter(quiet)) << "the house sounds after QUIET!";
  EXPECT_FALSE(phones.SoundAfter(quiet)) << "the cue sounds after QUIET!";
  EXPECT_EQ(MixCueWave(session_), 0u);

  // Off again: no cue output at all.
  ASSERT_EQ(MixSetCueDevice(session_, nullptr), 0);
  EXPECT_NE(MixCue(session_, wave_), 0);
}

// The cue sink goes away while chosen: the cue output says so and stands
// in with the default; it comes back: the cue plays there again.
TEST_F(CueOutput, ACueSinkThatGoesIsStoodInForUntilItReturns) {
  ASSERT_EQ(MixSetCueDevice(session_, "phones"), 0);
  std::this_thread::sleep_for(milliseconds(300));
  testing::internal::CaptureStderr();
  UnloadPhones();
  const bool told = Within(3, [&] { return MixCueDeviceFallenBack(session_); });
  MonitorRecording jtest("jtest");
  ASSERT_TRUE(Within(3, [&] { return jtest.Running(); }));
  const auto cued = Clock::now();
  ASSERT_EQ(MixCue(session_, wave_), 0);
  const bool onDefault = Within(3, [&] { return jtest.SoundAfter(cued); });
  MixCue(session_, 0);
  LoadPhones();
  const bool returned = Within(3, [&] { return !MixCueDeviceFallenBack(session_); });
  MonitorRecording phones("phones");
  ASSERT_TRUE(Within(3, [&] { return phones.Running(); }));
  const auto again = Clock::now();
  ASSERT_EQ(MixCue(session_, wave_), 0);
  const bool heardBack = Within(3, [&] { return phones.SoundAfter(again); });
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(told);
  EXPECT_TRUE(onDefault) << "the cue does not sound on the default sink";
  EXPECT_TRUE(returned);
  EXPECT_TRUE(heardBack) << "the cue does not sound on phones again";
  EXPECT_FALSE(MixOutputDeviceFallenBack(session_)) << "the main output's house fell back too";
  EXPECT_NE(said.find("jingler: the cue output's device \"phones\" is not there"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("jingler: the cue output plays on \"phones\" again"), std::string::npos)
      << said;
}

}  // namespace
}  // namespace mixcore
