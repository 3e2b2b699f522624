// Stopping a running output (deactivation, a session replaced or closed):
// the sound fades out over one ramp instead of stopping mid-wave, the plays
// hold their place while stopped, and starting again goes on from there,
// fading in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "MixEngine.h"

namespace mixcore {
namespace {

constexpr int32_t kRamp = MixEngine::kRampFrames;

class OutputGate : public testing::Test {
 protected:
  void SetUp() override {
    // A rising line: each sample tells which frame of the wave it is.
    for (size_t i = 0; i < wave_.size(); ++i) wave_[i] = static_cast<int16_t>(1000 + i);
    MixCommand open;
    open.kind = MixCommand::Kind::OpenChannels;
    open.mask = 1;
    ASSERT_TRUE(engine_.Send(open));
    MixCommand play;
    play.kind = MixCommand::Kind::Play;
    play.channel = 0;
    play.flags = PlayClearQueue;
    play.play.samples = wave_.data();
    play.play.frames = static_cast<uint32_t>(wave_.size());
    play.play.wave = 1;
    ASSERT_TRUE(engine_.Send(play));
  }
  void Send(MixCommand::Kind kind) {
    MixCommand command;
    command.kind = kind;
    ASSERT_TRUE(engine_.Send(command));
  }
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(frames);
    engine_.Render(out.data(), frames);
    return out;
  }

  std::vector<int16_t> wave_ = std::vector<int16_t>(20000);
  MixEngine engine_{11025, 1, -1};
};

TEST_F(OutputGate, HoldFadesOutThenHoldsAndReleaseGoesOnFadingIn) {
  const std::vector<int16_t> before = Render(100);
  EXPECT_EQ(before[99], wave_[99]);

  Send(MixCommand::Kind::Hold);
  const std::vector<int16_t> fading = Render(200);
  for (int32_t f = 0; f < kRamp; ++f) {
    const int32_t expected = wave_[100 + f] * (kRamp - f) / kRamp;
    ASSERT_LE(std::abs(fading[f] - expected), 1) << "frame " << f;
  }
  for (size_t f = kRamp; f < fading.size(); ++f) ASSERT_EQ(fading[f], 0) << "frame " << f;

  // Held: silence, counted, and the play does not move on.
  const uint64_t heldBefore = engine_.HeldFrames();
  const std::vector<int16_t> held = Render(500);
  for (int16_t s : held) ASSERT_EQ(s, 0);
  EXPECT_EQ(engine_.HeldFrames(), heldBefore + 500);

  Send(MixCommand::Kind::Release);
  const std::vector<int16_t> after = Render(200);
  const size_t resumeAt = 300;  // 100 heard, 200 mixed through the fade
  for (int32_t f = 0; f < kRamp; ++f) {
    const int32_t expected = wave_[resumeAt + f] * f / kRamp;
    ASSERT_LE(std::abs(after[f] - expected), 1) << "frame " << f;
  }
  for (size_t f = kRamp; f < after.size(); ++f)
    ASSERT_EQ(after[f], wave_[resumeAt + f]) << "frame " << f;
}

TEST_F(OutputGate, ReleaseWithoutHoldAndHoldTwiceChangeNothingMore) {
  Send(MixCommand::Kind::Release);
  const std::vector<int16_t> open = Render(100);
  for (size_t f = 0; f < open.size(); ++f) ASSERT_EQ(open[f], wave_[f]);

  Send(MixCommand::Kind::Hold);
  Render(kRamp);
  Send(MixCommand::Kind::Hold);
  for (int16_t s : Render(300)) ASSERT_EQ(s, 0);
}

// A stop during the fade-in, or a start during the fade-out, turns the ramp
// round at the level reached: no step larger than a ramp makes (a jump of
// up to half the signal is a click), and the new end within one ramp.
struct ReversalCase {
  const char* name;
  MixCommand::Kind first;
  MixCommand::Kind then;  // a quarter of the way into the first one's ramp
};
void PrintTo(const ReversalCase& c, std::ostream* os) { *os << c.name; }

class ReversedRamp : public OutputGate, public testing::WithParamInterface<ReversalCase> {};

TEST_P(ReversedRamp, TurnsAtTheLevelReached) {
  const ReversalCase& c = GetParam();
  const bool endsHeld = c.then == MixCommand::Kind::Hold;
  std::vector<int16_t> out = Render(kRamp);  // full level from the play's first frame
  if (c.first == MixCommand::Kind::Release) {
    Send(MixCommand::Kind::Hold);
    Render(kRamp);
    out = Render(kRamp);  // held silence
  }
  Send(c.first);
  const std::vector<int16_t> into = Render(kRamp / 4);
  out.insert(out.end(), into.begin(), into.end());
  const size_t turn = out.size();
  Send(c.then);
  const std::vector<int16_t> after = Render(3 * kRamp);
  out.insert(out.end(), after.begin(), after.end());

  // The wave stays below 2000 here: the ramp alone moves a frame by at most
  // 2000 / kRamp, the rising line by one more.
  int largest = 0;
  for (size_t f = 1; f < out.size(); ++f)
    largest = std::max(largest, std::abs(out[f] - out[f - 1]));
  EXPECT_LE(largest, 2000 / kRamp + 2);
  for (size_t f = turn + kRamp; f < out.size(); ++f) {
    // Never held in between when it ends open: frame f is the wave's frame f.
    ASSERT_EQ(out[f], endsHeld ? 0 : wave_[f]) << "frame " << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Gate, ReversedRamp,
                         testing::Values(ReversalCase{"HoldDuringFadeIn", MixCommand::Kind::Release,
                                                      MixCommand::Kind::Hold},
                                         ReversalCase{"ReleaseDuringFadeOut",
                                                      MixCommand::Kind::Hold,
                                                      MixCommand::Kind::Release}),
                         [](const auto& each) { return each.param.name; });

}  // namespace
}  // namespace mixcore
