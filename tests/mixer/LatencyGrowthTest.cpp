// What grows the latency the PulseAudio output's streams ask for: only a
// client that could not keep up during steady playback; a server that
// stopped and went on leaves it where it was. (The underflows of a stream's
// start and of a suspended sink are ruled out the same way, but this
// harness's null sink gives none to test with.) Beside the private server
// that with_pulse.sh starts; elsewhere skipped.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "MixEngine.h"
#include "OutputWaits.h"
#include "PulseOutput.h"

namespace mixcore {
namespace {

using std::chrono::milliseconds;
// As the sink runs, so that nothing converts the stream.
constexpr uint32_t kGrowthRate = 44100;
constexpr uint16_t kGrowthChannels = 2;

void Sleep(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

// A session's output with channel 0 open, and a steady level to play there.
struct Rig {
  Rig() {
    MixCommand open;
    open.kind = MixCommand::Kind::OpenChannels;
    open.mask = 1;
    engine.Send(open);
  }
  bool Play(double seconds, bool loop) {
    wave.assign(static_cast<size_t>(seconds * kGrowthRate) * kGrowthChannels, 3000);
    MixCommand play;
    play.kind = MixCommand::Kind::Play;
    play.play.samples = wave.data();
    play.play.frames = static_cast<uint32_t>(wave.size() / kGrowthChannels);
    play.play.wave = 1;
    play.play.loopsLeft = loop ? kLoopForever : 0;
    play.flags = PlayClearQueue;
    if (!engine.Send(play)) return false;
    output.Wake();
    return true;
  }
  std::vector<int16_t> wave;  // outlives the output that renders it
  MixEngine engine{kGrowthRate, kGrowthChannels, -1};
  PulseOutput output{engine, kGrowthRate, kGrowthChannels, -1};
};

struct GrowthCase {
  const char* name;
  // Runs on a rig whose output has started and sleeps; plays what it needs,
  // and notes the target once its stream plays.
  std::function<void(Rig&, uint32_t& before)> act;
  bool grows;
};

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

void LoopFor(Rig& rig, int ms, uint32_t& before) {
  ASSERT_TRUE(rig.Play(1, true));
  ASSERT_TRUE(Within(3, [&] { return !rig.output.Sleeping(); }));
  Sleep(ms);
  before = PulseOutput::LatencyTargetUs();
}

const GrowthCase kGrowthCases[] = {
    {"ServerStoppedAndWentOn",
     [](Rig& rig, uint32_t& before) {
       LoopFor(rig, 300, before);
       // Less than the hang limit: the stream stays, and runs dry.
       ::kill(ServerPid(), SIGSTOP);
       Sleep(150);
       // Counted from the resume, which brings the stop's underflow, to
       // well past the time it is ignored: a busy machine's own starvation
       // has the least time to show in between.
       before = PulseOutput::LatencyTargetUs();
       ::kill(ServerPid(), SIGCONT);
       Sleep(250);
       EXPECT_FALSE(rig.output.MissingDevice());
     },
     false},
    {"ClientStarvedInSteadyPlayback",
     [](Rig& rig, uint32_t& before) {
       LoopFor(rig, 300, before);
       // Longer than the buffer, well short of a quiet server.
       PulseOutput::StallForTest(before / 1000 + 20);
       ASSERT_TRUE(Within(2, [&] { return PulseOutput::LatencyTargetUs() > before; }));
       // The running output reports its longer buffer at once, so that a
       // fade at deactivation or exit waits for it.
       EXPECT_TRUE(Within(1,
                          [&] {
                            return rig.output.BufferFrames() ==
                                   static_cast<uint32_t>(
                                       static_cast<uint64_t>(PulseOutput::LatencyTargetUs()) *
                                       kGrowthRate / 1000000);
                          }))
           << rig.output.BufferFrames() << " frames, the target is "
           << PulseOutput::LatencyTargetUs() << " us";
     },
     true},
};

class PulseGrowth : public testing::TestWithParam<GrowthCase> {
 protected:
  void SetUp() override {
    if (ServerPid() == 0) GTEST_SKIP() << "no private sound server";
    PulseOutput::ResetLatencyForTest();
  }
  void TearDown() override {
    ::kill(ServerPid(), SIGCONT);
    PulseOutput::ResetLatencyForTest();
  }
};

TEST_P(PulseGrowth, OnlyStarvationGrowsTheLatency) {
  uint32_t before = 0;
  uint32_t after = 0;
  // A busy machine can starve the client for real in any run, which rightly
  // grows the target; what must not grow it does so in every run. So a case
  // that must not grow has three tries to show it.
  const int tries = GetParam().grows ? 1 : 3;
  for (int run = 0; run < tries; ++run) {
    PulseOutput::ResetLatencyForTest();
    {
      Rig rig;
      ASSERT_TRUE(rig.output.Start(nullptr));
      ASSERT_TRUE(Within(3, [&] { return rig.output.Sleeping() && !rig.output.MissingDevice(); }));
      GetParam().act(rig, before);
      if (HasFatalFailure()) return;
      rig.output.Stop();
    }
    after = PulseOutput::LatencyTargetUs();
    if (after == before) break;
  }
  if (!GetParam().grows) {
    EXPECT_EQ(after, before) << "in each of " << tries << " runs";
    return;
  }
  EXPECT_GT(after, before);
  // For good: a later stream asks for it too.
  MixEngine engine(kGrowthRate, kGrowthChannels, -1);
  PulseOutput later(engine, kGrowthRate, kGrowthChannels, -1);
  EXPECT_EQ(later.BufferFrames(),
            static_cast<uint32_t>(static_cast<uint64_t>(after) * kGrowthRate / 1000000));
}

INSTANTIATE_TEST_SUITE_P(Cases, PulseGrowth, testing::ValuesIn(kGrowthCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace mixcore
