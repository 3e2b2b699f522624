// Levels, fades, the stop of one channel, the meters and the limiter, on the
// offline output, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

// Takes neighbouring samples inside [from, to), so the step into `from` itself is not seen; a test
// that cares about it checks its first sample apart. Neighbours in an interleaved stereo mix would
// be left and right, so this is for mono output. A range of fewer than two samples gives 0.
int LargestStepBetween(const std::vector<int16_t>& samples, size_t from, size_t to) {
  int step = 0;
  for (size_t i = from + 1; i < to; ++i)
    step = std::max(step, std::abs(samples[i] - samples[i - 1]));
  return step;
}

// Renders in steps of the session's own buffer, for tests whose fades may end up to a buffer early
// or late. It stops at the first whole buffer that reaches `frames`, so the result can be longer
// than asked for; callers go by its size.
std::vector<int16_t> RenderInBuffers(OfflineMixer& mixer, size_t frames) {
  const size_t buffer = MixSessionBufferFrames(mixer.Session());
  std::vector<int16_t> out;
  while (out.size() < frames * mixer.Channels()) {
    const auto part = mixer.Render(buffer);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

MixWaveHandle CurrentWave(OfflineMixer& mixer, int channel) {
  // Starts at 1, not 0, so that a caller's check for 0 (no wave playing) passes only if the call
  // really wrote it.
  MixWaveHandle wave = 1;
  uint32_t position = 0;
  EXPECT_TRUE(MixChannelProgress(mixer.Session(), channel, &wave, &position));
  return wave;
}

// ---------------------------------------------------------------------------
// Steady levels: set before the play, so nothing ramps.

enum class Where { Wave, Channel, Master };

// Sets the level of `wave`, of `channel` or of the master.
void SetLevel(OfflineMixer& mixer, Where where, MixWaveHandle wave, int16_t channel, float db) {
  const MixSessionHandle s = mixer.Session();
  // A failed ASSERT leaves this helper alone: the test is marked failed but goes on to play and
  // render. `wave` and `channel` matter just in their own case.
  switch (where) {
    case Where::Wave:
      ASSERT_EQ(MixSetWaveLevel(s, wave, db), 0);
      break;
    case Where::Channel:
      ASSERT_EQ(MixSetChannelLevel(s, channel, 0, db), 0);
      break;
    case Where::Master:
      ASSERT_EQ(MixSetMasterLevel(s, db), 0);
      break;
  }
}

// `value` fills the whole wave; `expected` is what every output sample must be, to within 1, after
// the level and saturation to 16 bits.
struct LevelCase {
  const char* name;
  Where where;
  float db;
  int16_t value;
  int expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class SteadyLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(SteadyLevel, ScalesEverySampleAndSaturatesAsTheSumDoes) {
  const LevelCase& c = GetParam();
  OfflineMixer mixer(44, 2);
  const MixWaveHandle wave = mixer.LoadConstant(c.value, 500);
  SetLevel(mixer, c.where, wave, 3, c.db);
  ASSERT_EQ(mixer.Play(wave, 3), 0);
  // 20 frames more than the wave has: the first 1000 samples (500 stereo frames) must hold the
  // level to the end, the last 40 must be silent.
  const auto out = mixer.Render(520);
  for (size_t i = 0; i < 500 * 2; ++i) ASSERT_NEAR(out[i], c.expected, 1) << "sample " << i;
  for (size_t i = 500 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
}

// -6.02 dB is a factor of 0.500, and -60 dB one of 0.001, so 32767 becomes 33 and is still heard,
// while -61 dB counts as off. +12 dB is a factor of 3.981: 2000 gives 7962, but 10000 would give
// 39811 and stops at 32767. 30 dB is held to +12, hence 7962 again.
INSTANTIATE_TEST_SUITE_P(
    Levels, SteadyLevel,
    testing::Values(LevelCase{"WaveMinus6Halves", Where::Wave, -6.02f, 10000, 5000},
                    LevelCase{"ChannelMinus6Halves", Where::Channel, -6.02f, -10000, -5000},
                    LevelCase{"MasterMinus6Halves", Where::Master, -6.02f, 10000, 5000},
                    LevelCase{"WaveOffIsSilence", Where::Wave, MixLevelOff, 32767, 0},
                    LevelCase{"ChannelOffIsSilence", Where::Channel, MixLevelOff, 32767, 0},
                    LevelCase{"MasterOffIsSilence", Where::Master, MixLevelOff, -32768, 0},
                    LevelCase{"BelowTheRangeIsOff", Where::Wave, -61.0f, 32767, 0},
                    LevelCase{"Minus60IsNotOff", Where::Wave, -60.0f, 32767, 33},
                    LevelCase{"Plus12InRange", Where::Wave, 12.0f, 2000, 7962},
                    LevelCase{"Plus12SaturatesHigh", Where::Channel, 12.0f, 10000, 32767},
                    LevelCase{"Plus12SaturatesLow", Where::Master, 12.0f, -10000, -32768},
                    LevelCase{"AboveTheRangeIsPlus12", Where::Wave, 30.0f, 2000, 7962},
                    LevelCase{"ZeroDbIsExact", Where::Wave, 0.0f, 12345, 12345}),
    [](const auto& each) { return each.param.name; });

TEST(Levels, MultiplyAlongThePathAndAreRefusedForNanOrUnknowns) {
  OfflineMixer mixer(22, 1);
  const MixSessionHandle s = mixer.Session();
  const MixWaveHandle wave = mixer.LoadConstant(16000, 300);
  // Three halvings in a row: 16000 to 8000 to 4000 to 2000. As -6.02 dB is not quite a half, the
  // product is nearer 2000.4, which the tolerance of 1 takes in.
  ASSERT_EQ(MixSetWaveLevel(s, wave, -6.02f), 0);
  ASSERT_EQ(MixSetChannelLevel(s, 7, AllChannels, -6.02f), 0);
  ASSERT_EQ(MixSetMasterLevel(s, -6.02f), 0);
  // Sent after the valid levels and before the play: a refused call that still changed this wave,
  // channel 5 or the master would move the output away from 2000.
  EXPECT_NE(MixSetWaveLevel(s, wave, std::nanf("")), 0);
  EXPECT_NE(MixSetWaveLevel(s, wave + 100, 0.0f), 0);
  EXPECT_NE(MixSetWaveLevel(0, wave, 0.0f), 0);
  EXPECT_NE(MixSetChannelLevel(s, 8, 0, 0.0f), 0);
  EXPECT_NE(MixFadeChannel(s, -1, 0, MixLevelOff, 100), 0);
  EXPECT_NE(MixStopChannel(s, 8), 0);
  EXPECT_NE(MixSetLimiter(s + 100, 1), 0);
  ASSERT_EQ(mixer.Play(wave, 5), 0);
  const auto out = mixer.Render(300);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], 2000, 1) << "frame " << i;
}

// Every level set to 0 dB on purpose, and back there after a change, leaves
// a mix of queues, repeats and cuts exactly as it is without level calls.
TEST(Levels, AtZeroDbTheMixIsBitForBitTheOneWithoutLevels) {
  // Runs the same plays, cuts and render sizes on a fresh mixer each time; the level and limiter
  // calls are the one difference between the two results.
  const auto scenario = [](bool levels) {
    OfflineMixer mixer(44, 2);
    const MixSessionHandle s = mixer.Session();
    std::vector<MixWaveHandle> waves;
    for (int w = 0; w < 4; ++w) {
      // Lengths of 300, 397, 494 and 591 stereo frames, so that the ends and repeats of the waves
      // fall on different frames of the mix.
      std::vector<int16_t> samples(2 * (300 + 97 * w));
      // Samples run from -16000 to 4000 * 8 - 16000 = 16000 in a different pattern for each wave.
      // Three channels together can pass full scale, so saturation is compared too.
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(((i * (31 + w)) % 4001) * 8 - 16000);
      waves.push_back(mixer.Load(samples));
    }
    // The levels move away and return before the first play. A gain that came back as nearly 1, or
    // a ramp still pending, would change bits in the output.
    if (levels) {
      for (MixWaveHandle wave : waves) EXPECT_EQ(MixSetWaveLevel(s, wave, -9.0f), 0);
      EXPECT_EQ(MixSetChannelLevel(s, 7, AllChannels, 5.0f), 0);
      EXPECT_EQ(MixSetMasterLevel(s, -3.0f), 0);
      for (MixWaveHandle wave : waves) EXPECT_EQ(MixSetWaveLevel(s, wave, 0.0f), 0);
      EXPECT_EQ(MixSetChannelLevel(s, 7, AllChannels, 0.0f), 0);
      EXPECT_EQ(MixSetMasterLevel(s, 0.0f), 0);
      EXPECT_EQ(MixSetLimiter(s, 0), 0);
    }
    std::vector<int16_t> out;
    const auto take = [&](size_t frames) {
      const auto part = mixer.Render(frames);
      out.insert(out.end(), part.begin(), part.end());
    };
    mixer.Play(waves[0], 0, 0, 3);
    mixer.Play(waves[1], 1, 0, 0xFFFF);
    // Queues behind the looping play on channel 1, so the flush further down has both a sounding
    // and a waiting play to deal with.
    mixer.Play(waves[2], 1);
    mixer.Play(waves[3], 2, 0, 0xFFFF);
    take(700);
    mixer.Play(waves[2], 2, PlayClearQueue);
    take(333);
    MixFlushChannel(s, 1, 0);
    take(1500);
    return out;
  };
  EXPECT_EQ(scenario(true), scenario(false));
}

// At 0 dB a cut fades by the integer weights it had before levels, so the
// sums through a cut stay the same to the last bit.
TEST(Levels, AtZeroDbACutFadesByTheIntegerWeights) {
  OfflineMixer mixer(44, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1000, 5000), 0), 0);
  mixer.Render(10);
  // The wave has far more left than the ramp needs, so what is rendered next is the fade of the
  // cut and not the wave's own end. The first frame still has full weight, and the division
  // truncates: with a ramp of 64 frames, the second would be 1000 * 63 / 64 = 984.
  ASSERT_EQ(MixFlushChannel(mixer.Session(), 0, 0), 0);
  const auto out = mixer.Render(kRampFrames);
  for (size_t i = 0; i < kRampFrames; ++i)
    ASSERT_EQ(out[i], static_cast<int>(1000 * (kRampFrames - i) / kRampFrames)) << "frame " << i;
}

// ---------------------------------------------------------------------------
// A change while the play sounds: a straight ramp of at most 10 ms.

struct RampCase {
  const char* name;
  uint16_t rateCode;
  Where where;
  float db;
};
void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class LevelChange : public testing::TestWithParam<RampCase> {};

TEST_P(LevelChange, RampsWithinTenMillisecondsInEvenSteps) {
  const RampCase& c = GetParam();
  constexpr int16_t kValue = 20000;
  OfflineMixer mixer(c.rateCode, 1);
  const MixWaveHandle wave = mixer.LoadConstant(kValue, 1000);
  // Loops, because at the higher rates the frames rendered here outnumber the wave's 1000, and its
  // end would look like a level change.
  ASSERT_EQ(mixer.Play(wave, 2, 0, 0xFFFF), 0);
  mixer.Render(100);
  SetLevel(mixer, c.where, wave, 2, c.db);
  // 10 ms in frames, rounded down: 441 at 44100 Hz, 110 at 11025 Hz.
  const size_t ramp = static_cast<size_t>(mixer.Rate()) / 100;
  const auto out = mixer.Render(ramp * 3);
  const int target = static_cast<int>(std::lround(kValue * std::pow(10.0, c.db / 20.0)));
  // The second frame has begun to move; by 10 ms it is there and stays.
  EXPECT_NE(out[1], kValue);
  for (size_t i = ramp; i < out.size(); ++i) ASSERT_NEAR(out[i], target, 1) << "frame " << i;
  // The step of an even ramp, rounded up, plus 1 for the rounding of samples. From 20000 to 2000
  // in 441 frames that is 41 + 1 = 42; a sudden change, or one bunched into a few frames, exceeds
  // it.
  const int allowed =
      static_cast<int>(std::ceil(std::abs(kValue - target) / static_cast<double>(ramp))) + 1;
  EXPECT_LE(LargestStepBetween(out, 0, out.size()), allowed);
  // The step from the last frame of the earlier render, which was kValue, to the first of this
  // one; LargestStepBetween does not see it.
  EXPECT_LE(std::abs(out[0] - kValue), allowed);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelChange,
                         testing::Values(RampCase{"WaveDown44k", 44, Where::Wave, -20.0f},
                                         RampCase{"WaveUp11k", 11, Where::Wave, 4.0f},
                                         RampCase{"ChannelToOff22k", 22, Where::Channel,
                                                  MixLevelOff},
                                         RampCase{"MasterDown44k", 44, Where::Master, -12.0f}),
                         [](const auto& each) { return each.param.name; });

// ---------------------------------------------------------------------------
// Fades.

TEST(Fades, ToSilenceEndAtTheirTimeAndFreeTheChannelWithoutANotice) {
  OfflineMixer mixer(44, 1);
  const MixSessionHandle s = mixer.Session();
  const MixWaveHandle wave = mixer.LoadConstant(20000, 1000);
  // The play loops, so it can't end by itself: the silence must come from the fade. The 0x55 would
  // come back in a notice if the play counted as done.
  ASSERT_EQ(mixer.Play(wave, 4, 0, 0xFFFF, 0x55), 0);
  mixer.Render(1000);
  ASSERT_EQ(MixFadeChannel(s, 4, 0, MixLevelOff, 2000), 0);
  MixMeters meters{};
  // One frame is rendered so that the fade has begun when the meters are read. `out` therefore
  // starts one frame into the fade, which is why the checks below use index 44100 - 1 and
  // lastSound + 1.
  mixer.Render(1);
  ASSERT_TRUE(MixReadMeters(s, &meters));
  // Fading holds one bit per channel, so channel 4 alone reads as 16.
  EXPECT_EQ(meters.Fading, 1u << 4);
  const auto out = RenderInBuffers(mixer, 44100 * 3);
  const size_t buffer = MixSessionBufferFrames(s);
  // Linear in dB: -30 dB half way.
  EXPECT_NEAR(out[44100 - 1] / 20000.0, std::pow(10.0, -30.0 / 20.0), 0.002);
  // Ends as the index after the last sample that is not 0, or stays 0 if nothing sounded.
  size_t lastSound = 0;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] != 0) lastSound = i + 1;
  // 2000 ms at 44100 Hz are 88200 frames; the end may fall up to one buffer before or after.
  // Written as a sum on this side so that the unsigned arithmetic can't go below zero.
  EXPECT_GE(lastSound + 1 + buffer, 88200u);
  EXPECT_LE(lastSound + 1, 88200u + buffer);
  // Nothing falls more than the level allows from one frame to the next.
  EXPECT_LE(LargestStepBetween(out, 0, out.size()), 20000 * 3 / 1000 + 1);
  EXPECT_EQ(CurrentWave(mixer, 4), 0u);
  EXPECT_TRUE(mixer.Pump().empty()) << "a cut play posts no notice";
  ASSERT_TRUE(MixReadMeters(s, &meters));
  EXPECT_EQ(meters.Fading, 0u);
  EXPECT_EQ(meters.Channel[4], 0.0f);
  // The channel is back at its own level for the next play.
  ASSERT_EQ(mixer.Play(wave, 4), 0);
  // Exact from the first frame: the new play neither ramps up nor inherits the level the fade
  // ended at.
  EXPECT_EQ(mixer.Render(10), std::vector<int16_t>(10, 20000));
}

TEST(Fades, APlayThatEndsDuringTheFadePostsItsNotice) {
  OfflineMixer mixer(11, 1);
  // 5000 frames at 11025 Hz last about 0.45 s, so the wave runs out well inside the 2 s fade. It
  // then counts as finished, not as cut, and its notice must come once.
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(10000, 5000), 0, 0, 0, 0x66), 0);
  mixer.Render(100);
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 0, 0, MixLevelOff, 2000), 0);
  RenderInBuffers(mixer, 11025 * 3);
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{0x66, WaveDoneMessage}}));
}

TEST(Fades, FadeAllEndsEveryChannel) {
  OfflineMixer mixer(44, 2);
  for (int16_t ch = 0; ch < MixChannelCount; ++ch)
    ASSERT_EQ(mixer.Play(mixer.LoadConstant(static_cast<int16_t>(1000 + 500 * ch), 700 + 31 * ch),
                         ch, 0, 0xFFFF),
              0);
  mixer.Render(500);
  // Channel number 7 goes with AllChannels here: the flag makes the call reach every channel.
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 7, AllChannels, MixLevelOff, 500), 0);
  const auto out = RenderInBuffers(mixer, 44100);
  // 500 ms are 22050 frames; with one buffer of leeway, times 2 for stereo samples. All waves are
  // positive, so channels can't cancel out and hide one that still sounds.
  const size_t end = (22050 + MixSessionBufferFrames(mixer.Session())) * 2;
  EXPECT_NE(out[10], 0);
  for (size_t i = end; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
  for (int ch = 0; ch < MixChannelCount; ++ch)
    EXPECT_EQ(CurrentWave(mixer, ch), 0u) << "channel " << ch;
}

TEST(Fades, ToALevelStayThereAndFollowTheCurveInDb) {
  OfflineMixer mixer(22, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(20000, 2000), 1, 0, 0xFFFF), 0);
  mixer.Render(10);
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 1, 0, -20.0f, 1000), 0);
  const auto out = mixer.Render(22050 * 2);
  // Half way in time is half way in dB: -10 dB, about 6325. A fade straight in amplitude would be
  // near 11000 here, far outside the tolerance of 20.
  EXPECT_NEAR(out[11025 - 1], 20000 * std::pow(10.0, -10.0 / 20.0), 20);
  // A fade to an audible level does not end the play: after its 22050 frames the loop goes on at a
  // tenth of 20000.
  for (size_t i = 22050; i < out.size(); ++i) ASSERT_NEAR(out[i], 2000, 1) << "frame " << i;
}

// What a fade meets: a new play, QUIET!, a channel that does not sound.
struct MeetCase {
  const char* name;
  // A plain function pointer, so the cases' lambdas can't capture; what they need comes in as the
  // mixer and the already loaded `fresh` wave.
  void (*meet)(OfflineMixer& mixer, MixWaveHandle fresh);
  int16_t freshValue;  // what the channel sounds 2 ramps after the meeting; 0 = silence
};
void PrintTo(const MeetCase& c, std::ostream* os) { *os << c.name; }

class FadeMeets : public testing::TestWithParam<MeetCase> {};

TEST_P(FadeMeets, WhatComesAfterIsAtItsOwnLevel) {
  const MeetCase& c = GetParam();
  OfflineMixer mixer(44, 1);
  // Longer than the 44100 frames rendered after the meeting, so a correct new play sounds through
  // to the last check. With its own level of -6.02 dB it must come out as 5000.
  const MixWaveHandle fresh = mixer.LoadConstant(10000, 50000);
  ASSERT_EQ(MixSetWaveLevel(mixer.Session(), fresh, -6.02f), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(20000, 1000), 0, 0, 0xFFFF), 0);
  mixer.Render(100);
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 0, 0, MixLevelOff, 1000), 0);
  // Half of the 1000 ms fade: the old play is near -30 dB, about 632, and 22050 frames of the fade
  // remain when the meeting happens.
  mixer.Render(22050);
  c.meet(mixer, fresh);
  // Twice what was left of the fade, so a fade that wrongly carried on would reach its end in here
  // and silence the new play.
  const auto out = mixer.Render(44100);
  // A change of 20000 spread over 64 frames is 312 a frame, plus 1 for rounding. The step into the
  // first frame is not part of this check.
  EXPECT_LE(LargestStepBetween(out, 0, kRampFrames + 1), 20000 / 64 + 1);
  for (size_t i = 2 * kRampFrames; i < out.size(); ++i)
    ASSERT_NEAR(out[i], c.freshValue, 1) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Fades, FadeMeets,
                         testing::Values(MeetCase{"ANewPlayStartsAtItsOwnLevel",
                                                  [](OfflineMixer& m, MixWaveHandle w) {
                                                    m.Play(w, 0, PlayClearQueue | PlayHighPriority);
                                                  },
                                                  5000},
                                         MeetCase{"QuietCutsAtOnce",
                                                  [](OfflineMixer& m, MixWaveHandle) {
                                                    MixFlushChannel(m.Session(), 7, AllChannels);
                                                  },
                                                  0},
                                         MeetCase{"StopCutsAtOnce",
                                                  [](OfflineMixer& m, MixWaveHandle) {
                                                    MixStopChannel(m.Session(), 0);
                                                  },
                                                  0},
                                         MeetCase{"QuietThenAPlayIsAtItsOwnLevel",
                                                  [](OfflineMixer& m, MixWaveHandle w) {
                                                    // No render lies between the two calls, so the flush
                                                    // must take what was there before it and leave the
                                                    // play that follows.
                                                    MixFlushChannel(m.Session(), 7, AllChannels);
                                                    m.Play(w, 0);
                                                  },
                                                  5000}),
                         [](const auto& each) { return each.param.name; });

TEST(Fades, OfAChannelThatDoesNotSoundDoNothing) {
  OfflineMixer mixer(44, 1);
  // Nothing sounds on either channel yet. If these fades were kept for the next play, the sum
  // below would fall short of 3000 + 1000; its 44100 frames cover the fades' full 1000 ms.
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 6, 0, MixLevelOff, 1000), 0);
  ASSERT_EQ(MixFadeChannel(mixer.Session(), 5, 0, -30.0f, 1000), 0);
  mixer.Render(100);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(3000, 44100), 6, 0, 0), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1000, 44100), 5, 0, 0), 0);
  EXPECT_EQ(mixer.Render(44100), std::vector<int16_t>(44100, 4000));
}

// ---------------------------------------------------------------------------

TEST(Stop, CutsOneChannelAndLeavesTheOthers) {
  OfflineMixer mixer(22, 1);
  // Channels 0, 1 and 2 sound 1000, 2000 and 3000, a sum of 6000. Without channel 1 it must be
  // exactly 4000 once the cut's ramp is over.
  for (int16_t ch = 0; ch < 3; ++ch)
    ASSERT_EQ(mixer.Play(mixer.LoadConstant(static_cast<int16_t>(1000 * (ch + 1)), 500), ch, 0,
                         0xFFFF, 9),
              0);
  mixer.Render(50);
  ASSERT_EQ(MixStopChannel(mixer.Session(), 1), 0);
  const auto out = mixer.Render(2000);
  // The 2000 that go away, spread over 64 frames, make steps of 31, plus 1 for rounding.
  EXPECT_LE(LargestStepBetween(out, 0, out.size()), 2000 / 64 + 1);
  for (size_t i = kRampFrames; i < out.size(); ++i) ASSERT_EQ(out[i], 4000) << "frame " << i;
  EXPECT_EQ(CurrentWave(mixer, 1), 0u);
  EXPECT_NE(CurrentWave(mixer, 0), 0u);
  EXPECT_NE(CurrentWave(mixer, 2), 0u);
  // Every play asked for a notice with 9: the stopped one must not post it, and the other two are
  // still looping.
  EXPECT_TRUE(mixer.Pump().empty());
}

// ---------------------------------------------------------------------------

TEST(Meters, ReadThePeaksOfTheLastBufferPerChannelAndForTheMaster) {
  OfflineMixer mixer(44, 2);
  const MixSessionHandle s = mixer.Session();
  const MixWaveHandle halved = mixer.LoadConstant(2000, 1000);
  ASSERT_EQ(MixSetWaveLevel(s, halved, -6.02f), 0);
  // Falls by 3 per sample, left and right counted alike, so each buffer has a known peak below
  // zero. In the first 200 frames the last sample is number 399, and its magnitude is 3 * 399 =
  // 1197.
  std::vector<int16_t> rising(2 * 1000);
  for (size_t i = 0; i < rising.size(); ++i)
    rising[i] = static_cast<int16_t>(-3 * static_cast<int>(i));
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1000, 1000), 0), 0);
  ASSERT_EQ(mixer.Play(halved, 1), 0);
  ASSERT_EQ(mixer.Play(mixer.Load(rising), 2), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(31000, 300), 3), 0);
  MixMeters meters{};
  const auto read = [&] {
    EXPECT_TRUE(MixReadMeters(s, &meters));
    return std::vector<float>{meters.Channel[0], meters.Channel[1], meters.Channel[2],
                              meters.Channel[3], meters.Channel[4], meters.Master};
  };
  constexpr float kFull = 32768.0f;
  mixer.Render(200);
  // The master before saturation, over full scale: 1000 + 1000 + 31000 on
  // the first frame, where the falling one is still 0.
  EXPECT_EQ(read(), (std::vector<float>{1000 / kFull, 1000 / kFull, 1197 / kFull, 31000 / kFull, 0,
                                        33000 / kFull}));
  // Frames 200 to 399. Channel 3 still has 100 frames to play, so it reads 31000 again; channel 2
  // gets to 3 * 799 = 2397. The master peaks at sample 400, where it is 1000 + 1000 + 31000 - 1200
  // = 31800.
  mixer.Render(200);
  // The last buffer only: channel 3 has ended, channel 2 has gone on
  // falling, and the master's largest sum is now its last frame's.
  EXPECT_EQ(read(), (std::vector<float>{1000 / kFull, 1000 / kFull, 2397 / kFull, 31000 / kFull, 0,
                                        31800 / kFull}));
  mixer.Render(2000);
  // The render before still held the ends of the waves; this second one is silent throughout, and
  // the meters show the last buffer alone.
  mixer.Render(10);
  EXPECT_EQ(read(), std::vector<float>(6, 0.0f));
  EXPECT_EQ(meters.LimiterGain, 1.0f);
}

// Unread, the meters are not measured; a read starts them again for the
// buffers that follow.
TEST(Meters, AreMeasuredFromTheFirstReadAfterAPause) {
  OfflineMixer mixer(11, 1);
  const MixSessionHandle s = mixer.Session();
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(-7000, 5000), 0, 0, 0xFFFF), 0);
  MixMeters meters{};
  // Two seconds without a read, long enough for measuring to have stopped. The first read
  // therefore gives 0 although the channel sounds, and starts it again.
  RenderInBuffers(mixer, 11025 * 2);
  ASSERT_TRUE(MixReadMeters(s, &meters));
  EXPECT_EQ(meters.Channel[0], 0.0f);
  mixer.Render(100);
  ASSERT_TRUE(MixReadMeters(s, &meters));
  EXPECT_EQ(meters.Channel[0], 7000 / 32768.0f);
  EXPECT_EQ(meters.Master, 7000 / 32768.0f);
  mixer.Render(11025 / 2);
  ASSERT_TRUE(MixReadMeters(s, &meters));
  EXPECT_EQ(meters.Channel[0], 7000 / 32768.0f) << "still measured half a second after a read";
}

// ---------------------------------------------------------------------------
// The limiter, against hard clipping, on a mix 6 dB over full scale: two
// cues of 441 Hz and two of 630 Hz, each at -6 dBFS.

std::vector<int16_t> Pcm16Tone(double hertz, size_t frames, double amplitude) {
  std::vector<int16_t> v(frames);
  // The rate is fixed at 44100, so the tone is right just for mixers opened with rate code 44. The
  // amplitude must stay within 16 bits, as the cast does not saturate.
  for (size_t i = 0; i < frames; ++i)
    v[i] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hertz * i / 44100.0)));
  return v;
}

// Residual after the best scaled copy of `ideal`, relative to that copy.
double Distortion(const std::vector<int16_t>& out, const std::vector<double>& ideal) {
  // Finds the scale `a` that brings `ideal` closest to `out` by least squares, so a mix that is
  // merely quieter does not count as distorted: half of `ideal` gives a = 0.5 and a result of 0.
  // `ideal` must be at least as long as `out` and not silent, and the two must be related, or the
  // divisions are by zero.
  double xy = 0, xx = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    xy += out[i] * ideal[i];
    xx += ideal[i] * ideal[i];
  }
  const double a = xy / xx;
  double err = 0;
  for (size_t i = 0; i < out.size(); ++i) err += (out[i] - a * ideal[i]) * (out[i] - a * ideal[i]);
  return std::sqrt(err / (a * a * xx));
}

struct LimitedMix {
  std::vector<int16_t> onset;  // the first 100 ms
  std::vector<int16_t> out;    // after 100 ms, for one second
  std::vector<double> ideal;   // the sum without saturation
};

LimitedMix MixSixDbOver(bool limiter) {
  // 441 Hz repeats every 100 frames and 630 Hz every 70, so 7000 frames hold 70 and 100 periods,
  // and the loops join without a click that would count as distortion.
  constexpr size_t kWave = 7000;  // whole periods of both tones
  OfflineMixer mixer(44, 1);
  const auto low = Pcm16Tone(441, kWave, 16384);
  const auto high = Pcm16Tone(630, kWave, 16384);
  EXPECT_EQ(MixSetLimiter(mixer.Session(), limiter ? 1 : 0), 0);
  const MixWaveHandle a = mixer.Load(low);
  const MixWaveHandle b = mixer.Load(high);
  for (int16_t ch = 0; ch < 4; ++ch) EXPECT_EQ(mixer.Play(ch < 2 ? a : b, ch, 0, 0xFFFF), 0);
  LimitedMix mix;
  // Kept apart so that the limiter's first reaction is checked for its peak but stays out of the
  // distortion figure.
  mix.onset = mixer.Render(4410);
  mix.out = mixer.Render(44100);
  for (size_t i = 0; i < mix.out.size(); ++i) {
    // `out` begins 4410 frames into the looping waves, so the ideal must start at the same phase;
    // a shift would be measured as distortion.
    const size_t f = (4410 + i) % kWave;
    // Two channels play each tone. As doubles the sum can go up to 4 * 16384 = 65536, twice full
    // scale, without saturating.
    mix.ideal.push_back(2.0 * low[f] + 2.0 * high[f]);
  }
  return mix;
}

TEST(Limiter, KeepsASixDbOverMixUnderItsCeilingWithFarLessDistortionThanClipping) {
  const LimitedMix clipped = MixSixDbOver(false);
  const LimitedMix limited = MixSixDbOver(true);
  const auto peak = [](const std::vector<int16_t>& v) {
    int p = 0;
    // Widened to int first, so that -32768 gives 32768, the peak expected of the clipped mix.
    for (int16_t s : v) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
  };
  const double clipDistortion = Distortion(clipped.out, clipped.ideal);
  const double limitDistortion = Distortion(limited.out, limited.ideal);
  RecordProperty("clipped_peak", peak(clipped.out));
  RecordProperty("limited_peak", peak(limited.out));
  RecordProperty("clipped_distortion_percent", std::to_string(100 * clipDistortion));
  RecordProperty("limited_distortion_percent", std::to_string(100 * limitDistortion));
  EXPECT_EQ(peak(clipped.out), 32768);
  EXPECT_LE(peak(limited.out), 29204);
  EXPECT_LE(peak(limited.onset), 29204) << "the attack lets nothing through";
  // The lower bound keeps the limiter from passing by turning the mix down much further than the
  // ceiling requires.
  EXPECT_GT(peak(limited.out), 29000);
  EXPECT_LT(limitDistortion, clipDistortion / 10);
}

TEST(Limiter, ChangesNothingUnderItsCeilingAndReturnsToExactWhenOff) {
  // 0 never switches the limiter on, 1 leaves it on throughout, 2 switches it off again at frame
  // 5500. The plays and render sizes are the same in all three, so the results compare frame by
  // frame.
  const auto render = [](int limiterSteps) {
    OfflineMixer mixer(44, 1);
    const MixSessionHandle s = mixer.Session();
    const MixWaveHandle loud = mixer.LoadConstant(30000, 2000);
    // 14000 frames outlast the 8500 rendered, so the tone sounds in every part that is compared.
    const MixWaveHandle soft = mixer.Load(Pcm16Tone(441, 14000, 20000));
    if (limiterSteps > 0) {
      EXPECT_EQ(MixSetLimiter(s, 1), 0);
    }
    std::vector<int16_t> out;
    const auto take = [&](size_t frames) {
      const auto part = mixer.Render(frames);
      out.insert(out.end(), part.begin(), part.end());
    };
    mixer.Play(soft, 0, 0, 0);
    take(3000);
    // A burst over the ceiling, then switched off while still turned down.
    mixer.Play(loud, 1);
    // The burst covers frames 3000 to 4999, where the sum can reach 50000. 500 frames more pass
    // before the switch.
    take(2500);
    if (limiterSteps > 1) {
      EXPECT_EQ(MixSetLimiter(s, 0), 0);
    }
    take(3000);
    return out;
  };
  const auto plain = render(0);
  const auto limitedOnly = render(1);
  const auto switchedOff = render(2);
  // Below the ceiling, on changes nothing.
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 3000, limitedOnly.begin()));
  // Shows that the limiter really acted on the burst; otherwise the exact matches around it would
  // prove nothing.
  EXPECT_FALSE(std::equal(plain.begin() + 3000, plain.begin() + 5500, limitedOnly.begin() + 3000));
  // Switched off, it is exact again after its 10 ms ramp.
  const size_t back = 5500 + 441;
  EXPECT_TRUE(std::equal(plain.begin() + back, plain.end(), switchedOff.begin() + back));
  // The tone's own steepest step is 20000 * 2 * pi * 441 / 44100, about 1257. Twice that leaves
  // room for the gain's return but not for a jump.
  EXPECT_LE(LargestStepBetween(switchedOff, 5500, back),
            2 * 20000 * 2 * std::numbers::pi * 441 / 44100);
}

}  // namespace
}  // namespace mixertest
