// Stopping a running output (deactivation, a session replaced or closed):
// the sound fades out over one ramp instead of stopping mid-wave, the plays
// hold their place while stopped, and starting again goes on from there,
// fading in.
#include <gtest/gtest.h>

#include <cstdlib>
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
  for (size_t f = kRamp; f < after.size(); ++f) ASSERT_EQ(after[f], wave_[resumeAt + f]) << "frame " << f;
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

}  // namespace
}  // namespace mixcore
