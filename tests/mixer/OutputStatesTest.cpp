// The outputs that run by themselves, driven directly on an engine of their
// own: the idle grace, the fade-in after a lost device comes back, the hung
// server, and what the PulseAudio output asks of its server. The
// PulseAudio cases need the private server that with_pulse.sh starts
// (JINGLER_TEST_PULSE_PID names it); elsewhere they are skipped.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MixEngine.h"
#include "OutputWaits.h"
#include "PulseOutput.h"
#include "SdlOutput.h"
#include "mixer.h"

namespace mixcore {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr uint32_t kOutputRate = 22050;

// One way of losing the device and getting it back, per output.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<AudioOutput>(MixEngine&)> make;
  std::function<void(bool)> lose;  // true: the device goes; false: it comes back
  bool needsServer;
};

const Kind kSdl{"Sdl",
                [](MixEngine& e) { return std::make_unique<SdlOutput>(e, kOutputRate, 1, -1); },
                [](bool lost) { SdlOutput::BlockDeviceForTest(lost); }, false};
// A stopped server is a hung one: the socket stays, nothing answers.
const Kind kPulse{"Pulse",
                  [](MixEngine& e) { return std::make_unique<PulseOutput>(e, kOutputRate, 1, -1); },
                  [](bool lost) { ::kill(ServerPid(), lost ? SIGSTOP : SIGCONT); }, true};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class Outputs : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam().needsServer && ServerPid() == 0) GTEST_SKIP() << "no private sound server";
    MixCommand open;
    open.kind = MixCommand::Kind::OpenChannels;
    open.mask = 0xFF;
    ASSERT_TRUE(engine_.Send(open));
    output_ = GetParam().make(engine_);
    ASSERT_TRUE(output_->Start(nullptr));
    // At rest: connected (or the device tried) and asleep.
    ASSERT_TRUE(Within(3, [&] { return output_->Sleeping() && !output_->MissingDevice(); }));
  }
  void TearDown() override {
    if (output_) output_->Stop();
    if (GetParam().lose) GetParam().lose(false);
  }
  // Plays `seconds` of a steady level on channel 0 (looping with `loop`),
  // with a notice to window 1 at its end.
  void Play(double seconds, bool loop = false) {
    wave_.assign(static_cast<size_t>(seconds * kOutputRate), 3000);
    MixCommand play;
    play.kind = MixCommand::Kind::Play;
    play.channel = 0;
    play.play.samples = wave_.data();
    play.play.frames = static_cast<uint32_t>(wave_.size());
    play.play.wave = 1;
    play.play.notifyWindow = 1;
    play.play.loopsLeft = loop ? kLoopForever : 0;
    ASSERT_TRUE(engine_.Send(play));
    output_->Wake();
  }
  void Quiet() {
    MixCommand flush;
    flush.kind = MixCommand::Kind::Flush;
    flush.mask = 0xFF;
    ASSERT_TRUE(engine_.Send(flush));
    output_->Wake();
  }
  bool Heard(double limit) {
    EndNotice notice;
    return Within(limit, [&] { return engine_.TakeNotice(notice); });
  }

  MixEngine engine_{kOutputRate, 1, -1};
  std::vector<int16_t> wave_;
  std::unique_ptr<AudioOutput> output_;
};

// The device stays open for half a second after the last sound, so that
// the sound server plays out what it holds; the half second counts from the
// last sound, not from the first silence.
TEST_P(Outputs, StayOpenHalfASecondAfterTheLastSound) {
  Play(0.1);
  ASSERT_TRUE(Heard(2));
  std::this_thread::sleep_for(milliseconds(350));
  ASSERT_FALSE(output_->Sleeping()) << "closed within the grace";
  Play(0.2);
  ASSERT_TRUE(Heard(2));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(output_->Sleeping()) << "closed 0.3 s after the last sound";
  EXPECT_TRUE(Within(2, [&] { return output_->Sleeping(); })) << "never closed";
}

// What sounds when a lost device comes back fades in; a press after the
// device came back while nothing sounded starts at full level.
TEST_P(Outputs, FadeInOnlyWhatSoundsAcrossTheReturn) {
  Play(1, true);
  ASSERT_TRUE(Within(2, [&] { return !output_->Sleeping(); }));
  std::this_thread::sleep_for(milliseconds(100));
  const uint32_t before = engine_.FadeInCount();
  GetParam().lose(true);
  ASSERT_TRUE(Within(2, [&] { return output_->MissingDevice(); })) << "the loss is told";
  EXPECT_EQ(output_->Kind(), MixOutputKind::Silent);
  GetParam().lose(false);
  ASSERT_TRUE(Within(3, [&] { return !output_->MissingDevice(); })) << "the device comes back";
  EXPECT_EQ(engine_.FadeInCount(), before + 1) << "the loop did not fade back in";

  Quiet();
  ASSERT_TRUE(Within(2, [&] { return output_->Sleeping(); }));
  GetParam().lose(true);
  // Long enough to be due past the open's deadline however late a loaded
  // machine runs the output's timers: a sound that ended first would let the
  // output go idle instead of telling the loss. It plays out on the silent
  // clock.
  Play(0.8);
  ASSERT_TRUE(Within(2, [&] { return output_->MissingDevice(); }));
  ASSERT_TRUE(Heard(2));
  GetParam().lose(false);
  ASSERT_TRUE(Within(3, [&] { return !output_->MissingDevice(); }));
  // The press comes into a closed device or stream.
  ASSERT_TRUE(Within(2, [&] { return output_->Sleeping(); }));
  const uint32_t afterReturn = engine_.FadeInCount();
  Play(0.2);
  ASSERT_TRUE(Heard(2));
  EXPECT_EQ(engine_.FadeInCount(), afterReturn) << "a press after a silent return faded in";
}

// Stopping never waits on the server, hung or not.
TEST_P(Outputs, StopReturnsAtOnceWhileTheServerHangs) {
  Play(1, true);
  ASSERT_TRUE(Within(2, [&] { return !output_->Sleeping(); }));
  GetParam().lose(true);
  std::this_thread::sleep_for(milliseconds(200));
  const auto start = Clock::now();
  output_->Stop();
  EXPECT_LT(Clock::now() - start, milliseconds(500));
  output_.reset();
}

INSTANTIATE_TEST_SUITE_P(Both, Outputs, testing::Values(kSdl, kPulse),
                         [](const testing::TestParamInfo<Kind>& each) { return each.param.name; });

// An environment variable set for one test.
struct ScopedEnv {
  ScopedEnv(const char* variable, const char* value) : name(variable) {
    ::setenv(variable, value, 1);
  }
  ~ScopedEnv() { ::unsetenv(name); }
  const char* name;
};

// A device that stops calling back (SDL's thread waiting on a hung server)
// counts as missing.
TEST(SdlOutputStall, AStalledDeviceIsTold) {
  // The wave outlives the output that renders it.
  const std::vector<int16_t> wave(kOutputRate, 1000);
  MixEngine engine(kOutputRate, 1, -1);
  SdlOutput output(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(SendPlay(engine, wave, kLoopForever));
  ASSERT_TRUE(output.Start(nullptr));
  ASSERT_TRUE(Within(3, [&] { return !output.Sleeping() && !output.MissingDevice(); }));
  std::this_thread::sleep_for(milliseconds(200));
  SdlOutput::StallDeviceForTest(true);
  EXPECT_TRUE(Within(1.5, [&] { return output.MissingDevice(); }));
  SdlOutput::StallDeviceForTest(false);
  EXPECT_TRUE(Within(3, [&] { return !output.MissingDevice(); }));
  output.Stop();
}

// An open that hangs (SDL's, on a server that does not answer) holds up
// neither a session's start nor its stop: the UI thread never waits for it.
TEST(SdlOutputOpen, AHangingOpenHoldsNothingUp) {
  MixEngine engine(kOutputRate, 1, -1);
  SdlOutput::HoldOpensForTest(true);
  auto output = std::make_unique<SdlOutput>(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(output->Start(nullptr));
  EXPECT_TRUE(Within(1.5, [&] { return output->MissingDevice(); }))
      << "the open's deadline passed unseen";
  auto stopped = std::async(std::launch::async, [&] { output->Stop(); });
  const bool atOnce = stopped.wait_for(milliseconds(500)) == std::future_status::ready;
  SdlOutput::HoldOpensForTest(false);
  stopped.wait();
  EXPECT_TRUE(atOnce) << "Stop waited for the open";
}

// The environment is the first thread's to set: an output that set it on a
// thread of its own, while Qt read it on the UI thread, crashed the program
// as it started.
TEST(SdlOutputOpen, AnOpenLeavesTheEnvironmentAlone) {
  ::unsetenv("PULSE_LATENCY_MSEC");
  const std::vector<int16_t> wave(kOutputRate / 10, 1000);
  MixEngine engine(kOutputRate, 1, -1);
  SdlOutput output(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(SendPlay(engine, wave, 0));
  ASSERT_TRUE(output.Start(nullptr));
  ASSERT_TRUE(Within(3, [&] { return !output.Sleeping() && !output.MissingDevice(); }));
  output.Stop();
  EXPECT_EQ(std::getenv("PULSE_LATENCY_MSEC"), nullptr);
}

TEST(PrepareEnvironment, GivesTheServersShareUnlessTheOperatorDid) {
  const struct {
    const char* set;
    const char* expected;
  } cases[] = {{nullptr, "30"}, {"45", "45"}};
  for (const auto& c : cases) {
    if (c.set)
      ::setenv("PULSE_LATENCY_MSEC", c.set, 1);
    else
      ::unsetenv("PULSE_LATENCY_MSEC");
    MixPrepareEnvironment();
    const char* now = std::getenv("PULSE_LATENCY_MSEC");
    EXPECT_STREQ(now ? now : "(unset)", c.expected)
        << "set before: " << (c.set ? c.set : "nothing");
    ::unsetenv("PULSE_LATENCY_MSEC");
  }
}

class PulseServer : public testing::Test {
 protected:
  void SetUp() override {
    if (ServerPid() == 0) GTEST_SKIP() << "no private sound server";
  }
  static std::string Run(const char* command) {
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      ::pclose(pipe);
    }
    return out;
  }
};

TEST_F(PulseServer, TheStreamDescribesItself) {
  // The wave outlives the output that renders it.
  const std::vector<int16_t> wave(kOutputRate, 1000);
  MixEngine engine(kOutputRate, 1, -1);
  PulseOutput output(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(SendPlay(engine, wave, kLoopForever));
  ASSERT_TRUE(output.Start(nullptr));
  ASSERT_TRUE(Within(3, [&] { return !output.Sleeping(); }));
  std::this_thread::sleep_for(milliseconds(200));
  const std::string inputs = Run("pactl list sink-inputs");
  for (const char* property :
       {"application.name = \"Jingler\"", "media.name = \"Sound board\"",
        "media.role = \"production\"", "application.icon_name = \"io.github.jingler.Jingler\""})
    EXPECT_NE(inputs.find(property), std::string::npos) << property << " in\n" << inputs;
  output.Stop();
}

// Seconds from sending a play of `seconds` of sound on channel 0 of
// `engine`, which `output` renders, to its end notice; -1 when none came
// within five seconds.
double SecondsToTheEndNotice(MixEngine& engine, AudioOutput& output, double seconds) {
  const std::vector<int16_t> wave(static_cast<size_t>(seconds * kOutputRate), 3000);
  if (!SendPlay(engine, wave, 0, 1)) return -1;
  const auto sent = Clock::now();
  output.Wake();
  EndNotice notice;
  if (!Within(5, [&] { return engine.TakeNotice(notice); })) return -1;
  const double elapsed = std::chrono::duration<double>(Clock::now() - sent).count();
  std::printf("end notice %.3f s after a play of %.3f s\n", elapsed, seconds);
  return elapsed;
}

// A server that buffers far more than the stream asked for (libpulse takes
// PULSE_LATENCY_MSEC over the program's own request): the end is told once
// the last sample has been played, going by the server's report, not after
// the 10 ms asked for, which the server's buffer swallows whole.
TEST_F(PulseServer, ThePlaysEndIsToldWhenTheServerHasPlayedIt) {
  const ScopedEnv latency("PULSE_LATENCY_MSEC", "400");
  MixEngine engine(kOutputRate, 1, -1);
  PulseOutput output(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(output.Start(nullptr));
  ASSERT_TRUE(Within(3, [&] { return output.Sleeping() && !output.MissingDevice(); }));
  const double elapsed = SecondsToTheEndNotice(engine, output, 0.3);
  output.Stop();
  ASSERT_GE(elapsed, 0.0) << "no end notice";
  EXPECT_GE(elapsed, 0.25) << "told before the server had played the sound";
  EXPECT_LE(elapsed, 0.3 + 0.4 + 0.3);
}

// The SDL fallback on a PulseAudio server: SDL's buffer and the server's
// share (PULSE_LATENCY_MSEC, in milliseconds) are waited for, no more, so a
// one-second play is told within about 1.5 s.
TEST_F(PulseServer, SdlOnItTellsAOneSecondPlayWithinASecondAndAHalf) {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0 &&
      std::strcmp(SDL_GetCurrentAudioDriver(), "pulseaudio") != 0)
    GTEST_SKIP() << "SDL audio already started on another driver in this process";
  const ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  // As the program sets it at its start.
  const ScopedEnv latency("PULSE_LATENCY_MSEC", "30");
  MixEngine engine(kOutputRate, 1, -1);
  SdlOutput output(engine, kOutputRate, 1, -1);
  ASSERT_TRUE(output.Start(nullptr));
  ASSERT_TRUE(Within(3, [&] { return output.Sleeping() && !output.MissingDevice(); }));
  const double elapsed = SecondsToTheEndNotice(engine, output, 1.0);
  output.Stop();
  ASSERT_GE(elapsed, 0.0) << "no end notice";
  EXPECT_GE(elapsed, 0.98) << "told before the play had sounded";
  EXPECT_LE(elapsed, 1.5);
}

}  // namespace
}  // namespace mixcore
