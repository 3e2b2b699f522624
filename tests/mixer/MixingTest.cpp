// What the mixer puts out: sums, queues, clear-queue, the least recently
// used channel, repeats, cuts with their fade, and plays it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

// Each test here drives an OfflineMixer by hand: it loads short waves of constants or ramps,
// queues plays on channels, renders an exact number of frames and compares the samples with values
// worked out beforehand. Time moves on only through Render, so a test fixes the moment of a cut or
// a second play by what it has rendered so far. Pump is called after rendering and shows which
// plays posted an end notice. Constants and ramps are chosen so that a sample's value tells which
// wave, and often which frame, it came from.
std::vector<int16_t> Concat(std::initializer_list<std::vector<int16_t>> parts) {
  std::vector<int16_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Neighbouring frames differ by one, so a dropped, doubled or shifted frame shows up in a
// comparison. A negative start works too: the sum wraps as size_t and the cast brings it back, so
// from -3 the values run -3, -2, -1, 0. The last value, from + frames - 1, must fit in int16_t.
std::vector<int16_t> Ramp(int16_t from, size_t frames) {
  std::vector<int16_t> v(frames);
  for (size_t i = 0; i < frames; ++i) v[i] = static_cast<int16_t>(from + i);
  return v;
}

// A click shows as a big jump between neighbours, so fades are judged by this number. The
// subtraction is done in int, so even 32767 to -32768 gives 65535 without overflow. Empty or
// one-sample input gives 0. Neighbours are frames only in mono output.
int LargestStep(const std::vector<int16_t>& samples) {
  int step = 0;
  for (size_t i = 1; i < samples.size(); ++i)
    step = std::max(step, std::abs(samples[i] - samples[i - 1]));
  return step;
}

// ---------------------------------------------------------------------------

struct SumCase {
  const char* name;
  std::vector<int16_t> perChannel;  // one constant wave per channel
  // The exact sum, limited to the int16_t range once at the end: 30000 + 10000 = 40000 gives
  // 32767, while 32767 - 32768 gives -1.
  int16_t expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// its type. Without it a failure would print the parameter's raw bytes.
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class SaturatingSum : public testing::TestWithParam<SumCase> {};

TEST_P(SaturatingSum, ChannelsAddUpAndClipOnlyAtTheEnd) {
  const SumCase& c = GetParam();
  OfflineMixer mixer(44, 2);
  // The index doubles as the mixer channel, so a case may list at most as many values as there are
  // channels.
  for (size_t ch = 0; ch < c.perChannel.size(); ++ch)
    ASSERT_EQ(mixer.Play(mixer.LoadConstant(c.perChannel[ch], 32), static_cast<int16_t>(ch)), 0);
  // The output is stereo and interleaved: 40 frames are 80 samples. The waves last 32 frames, so
  // samples 0 to 63 carry the sum and 64 to 79 must be silent.
  const std::vector<int16_t> out = mixer.Render(40);
  for (size_t i = 0; i < 32 * 2; ++i) ASSERT_EQ(out[i], c.expected) << "sample " << i;
  for (size_t i = 32 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, SaturatingSum,
    testing::Values(SumCase{"InRange", {1000, 2000, -500}, 2500},
                    SumCase{"ClipsHigh", {30000, 10000}, 32767},
                    SumCase{"ClipsLow", {-30000, -10000}, -32768},
                    SumCase{"ExtremesCancel", {32767, -32768}, -1},
                    // A mixer that saturated while summing would reach 32767 on the way
                    // and end far from 0.
                    SumCase{"EightChannelsSumInThirtyTwoBits",
                            {30000, 30000, 30000, 30000, -30000, -30000, -30000, -29000},
                            1000},
                    SumCase{"EightChannelsClip",
                            {20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000},
                            32767}),
    [](const auto& each) { return each.param.name; });

// ---------------------------------------------------------------------------

class ChunkedRender : public testing::TestWithParam<size_t> {};

// However the output is cut into buffers, queued plays follow each other
// sample-exact, in the order they were queued, each once.
TEST_P(ChunkedRender, QueuedPlaysFollowEachOtherWithoutGap) {
  const size_t chunk = GetParam();
  OfflineMixer mixer(22, 1);
  // The three value ranges (100 to 149, 1000 to 1006, 2000 to 2299) do not overlap, so a play out
  // of order cannot pass for another. The middle one is very short on purpose: with buffers of 64
  // frames, the first buffer holds all of a, all of b and the first 7 frames of c.
  const auto a = Ramp(100, 50);
  const auto b = Ramp(1000, 7);
  const auto c = Ramp(2000, 300);
  const MixWaveHandle wa = mixer.Load(a);
  const MixWaveHandle wb = mixer.Load(b);
  const MixWaveHandle wc = mixer.Load(c);
  ASSERT_EQ(mixer.Play(wa, 3), 0);
  ASSERT_EQ(mixer.Play(wb, 3), 0);
  ASSERT_EQ(mixer.Play(wc, 3), 0);
  std::vector<int16_t> out;
  // Whole buffers overshoot the mark unless the chunk divides 400: 58 buffers of 7 frames give
  // 406. The resize below trims the excess so that one expectation serves every chunk size.
  while (out.size() < 400) {
    const auto part = mixer.Render(chunk);
    out.insert(out.end(), part.begin(), part.end());
  }
  out.resize(400);
  auto expected = Concat({a, b, c});
  // The plays fill 50 + 7 + 300 = 357 frames. The 43 zeros after them prove that nothing is played
  // a second time once the queue has run dry.
  expected.resize(400, 0);
  EXPECT_EQ(out, expected);
}

// A chunk of 1 puts every change of play on a buffer boundary, and 1000 puts them all inside one
// buffer; the others mix both situations.
INSTANTIATE_TEST_SUITE_P(Mixer, ChunkedRender, testing::Values(1, 7, 64, 128, 1000));

TEST(Mixer, ClearQueueDropsTheQueueAndStartsAtOnceOverTheFade) {
  OfflineMixer mixer(44, 1);
  const MixWaveHandle held = mixer.LoadConstant(8000, 1000);
  const MixWaveHandle queued = mixer.LoadConstant(3000, 1000);
  const MixWaveHandle fresh = mixer.LoadConstant(100, 200);
  ASSERT_EQ(mixer.Play(held, 0), 0);
  ASSERT_EQ(mixer.Play(queued, 0), 0);
  // The held play must already be sounding when the replacement arrives, otherwise there would be
  // nothing to fade.
  mixer.Render(10);
  ASSERT_EQ(mixer.Play(fresh, 0, PlayClearQueue | PlayHighPriority), 0);
  const auto out = mixer.Render(1500);
  // The new play starts on the first frame of the next buffer, under the
  // fading remainder of the one it replaced.
  EXPECT_GT(out[0], 100);
  // A straight fade from 8000 over 64 frames falls by 125 a frame, and the extra 1 leaves room for
  // rounding. The 80 frames examined stop well before frame 200, where the new play's own end is a
  // legitimate step.
  EXPECT_LE(LargestStep(std::vector<int16_t>(out.begin(), out.begin() + 80)), 8000 / 64 + 1);
  // From here the fade is over, so exactly 100 means that the old play adds nothing any more.
  for (size_t i = kRampFrames; i < 200; ++i) ASSERT_EQ(out[i], 100) << "frame " << i;
  // The queued play never sounds.
  for (size_t i = 200; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i;
}

// ---------------------------------------------------------------------------

struct LruCase {
  const char* name;
  // Before the LRU play: plays of `frames` frames on channels, in order, with
  // `render` frames rendered after each; closed channels.
  struct Step {
    int16_t channel;
    size_t frames;
    // With 0, the next step's play is sent before any frame passes, so both start on the same
    // frame if their channels are free.
    size_t render;
  };
  std::vector<Step> steps;
  // Closed before any step runs, so no step may name one of these channels.
  std::vector<int16_t> closed;
  int16_t expected;
};
void PrintTo(const LruCase& c, std::ostream* os) { *os << c.name; }

class LeastRecentlyUsed : public testing::TestWithParam<LruCase> {};

// The mixer is not asked which channel it picked. The test finds out by sound: it silences every
// channel but the expected one and checks that the probe is still heard.
TEST_P(LeastRecentlyUsed, PicksTheChannelIdleLongestElseTheOldestPlay) {
  const LruCase& c = GetParam();
  OfflineMixer mixer(11, 1);
  for (int16_t ch : c.closed) ASSERT_EQ(MixCloseChannel(mixer.Session(), ch, 0), 0);
  for (const auto& step : c.steps) {
    ASSERT_EQ(mixer.Play(mixer.LoadConstant(1000, step.frames), step.channel), 0);
    mixer.Render(step.render);
  }
  // The probe's level differs from the 1000 of the other plays, and its 500 frames outlast the 201
  // rendered below, so silence can only mean that it was flushed with its channel.
  const MixWaveHandle probe = mixer.LoadConstant(7, 500);
  // The record's channel is ignored: 5 is a decoy.
  ASSERT_EQ(mixer.Play(probe, 5, PlayLruChannel | PlayClearQueue), 0);
  // One frame lets the probe start before the flushes. It was sent with PlayClearQueue because,
  // queued behind a 5000-frame play, it would not sound within this test.
  mixer.Render(1);
  for (int16_t ch = 0; ch < MixChannelCount; ++ch)
    if (ch != c.expected) MixFlushChannel(mixer.Session(), ch, 0);
  const auto out = mixer.Render(200);
  // Once the fades are over only the probe may sound, and only if it went
  // to the expected channel.
  for (size_t i = 100; i < 200; ++i) ASSERT_EQ(out[i], 7) << "frame " << i;
}

// In IdleLongestAmongIdle all plays start together and 400 frames follow: channel 1 ends at 100
// and has been idle for 300 frames, channel 0 for only 100. In QueuedPlayCountsFromItsOwnStart
// channels 1 to 7 start at frame 10, but the queued play on channel 0 starts at frame 20 and is
// the youngest; among the seven that tie, the lowest channel wins.
INSTANTIATE_TEST_SUITE_P(
    Mixer, LeastRecentlyUsed,
    testing::Values(LruCase{"AllIdleTakesTheFirst", {}, {}, 0},
                    LruCase{"SkipsClosedChannels", {}, {0, 1}, 2},
                    LruCase{"SkipsTheChannelJustUsed", {{0, 10, 20}}, {}, 1},
                    // Channels 0 and 1 fell idle, 1 before 0; the rest are busy.
                    LruCase{"IdleLongestAmongIdle",
                            {{0, 300, 0},
                             {1, 100, 0},
                             {2, 5000, 0},
                             {3, 5000, 0},
                             {4, 5000, 0},
                             {5, 5000, 0},
                             {6, 5000, 0},
                             {7, 5000, 400}},
                            {},
                            1},
                    // Everything busy: channel 4 started first.
                    LruCase{"OldestPlayWhenAllBusy",
                            {{4, 5000, 10},
                             {0, 5000, 10},
                             {1, 5000, 10},
                             {2, 5000, 10},
                             {3, 5000, 10},
                             {5, 5000, 10},
                             {6, 5000, 10},
                             {7, 5000, 10}},
                            {},
                            4},
                    // Everything busy: channel 0 began first, but the play queued there
                    // took over after all the others had started.
                    LruCase{"QueuedPlayCountsFromItsOwnStart",
                            {{0, 20, 0},
                             {0, 5000, 10},
                             {1, 5000, 0},
                             {2, 5000, 0},
                             {3, 5000, 0},
                             {4, 5000, 0},
                             {5, 5000, 0},
                             {6, 5000, 0},
                             {7, 5000, 30}},
                            {},
                            1}),
    [](const auto& each) { return each.param.name; });

TEST(Mixer, PlayOnTheLeastRecentlyUsedChannelNeedsAnOpenChannel) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(7, 50);
  // AllChannels makes the call cover every channel, not just the 7 passed with it. With none left
  // open the search for a channel has no candidate, and the play must fail rather than fall back
  // on the channel in the record.
  ASSERT_EQ(MixCloseChannel(mixer.Session(), 7, AllChannels), 0);
  EXPECT_NE(mixer.Play(wave, 0, PlayLruChannel), 0);
  const auto out = mixer.Render(60);
  EXPECT_EQ(out, std::vector<int16_t>(60, 0));
}

// ---------------------------------------------------------------------------

class Repeats : public testing::TestWithParam<uint16_t> {};

// The loop count means extra passes: 0 plays the wave once, and 40 plays it 41 times, which is 41
// * 13 = 533 frames.
TEST_P(Repeats, LoopsMoreTimesBackToBack) {
  const uint16_t loops = GetParam();
  OfflineMixer mixer(22, 2);
  std::vector<int16_t> wave;
  for (int i = 0; i < 13; ++i) {
    // Left and right get opposite signs, from 1 and -1 in frame 0 to 121 and -121 in frame 12, so
    // swapped sides or a slip by a single sample at the loop seam cannot go unnoticed.
    wave.push_back(static_cast<int16_t>(10 * i + 1));
    wave.push_back(static_cast<int16_t>(-10 * i - 1));
  }
  ASSERT_EQ(mixer.Play(mixer.Load(wave), 1, 0, loops, 9), 0);
  const size_t total = 13 * (loops + 1u);
  const auto out = mixer.Render(total + 40);
  std::vector<int16_t> expected;
  for (int n = 0; n <= loops; ++n) expected.insert(expected.end(), wave.begin(), wave.end());
  // The length counts samples, two to a frame. The 40 silent frames at the end would expose one
  // pass too many.
  expected.resize((total + 40) * 2, 0);
  EXPECT_EQ(out, expected);
  // One notice for the whole play, not one for each pass.
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{9, WaveDoneMessage}}));
}

INSTANTIATE_TEST_SUITE_P(Mixer, Repeats, testing::Values(0, 1, 3, 40));

TEST(Mixer, EndlessLoopRepeatsUntilFlushed) {
  OfflineMixer mixer(44, 1);
  const auto wave = Ramp(-3, 37);
  // A count of 0xFFFF loops without end, unlike smaller counts, which are taken literally.
  ASSERT_EQ(mixer.Play(mixer.Load(wave), 2, 0, 0xFFFF, 9), 0);
  std::vector<int16_t> out;
  // The 40 buffers make 10240 frames, over 276 passes. As 256 is not a multiple of 37, the seam
  // falls at a different place from buffer to buffer.
  for (int i = 0; i < 40; ++i) {
    const auto part = mixer.Render(256);
    out.insert(out.end(), part.begin(), part.end());
  }
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], wave[i % 37]) << "frame " << i;
  EXPECT_TRUE(mixer.Pump().empty());
  ASSERT_EQ(MixFlushChannel(mixer.Session(), 2, NoRemix), 0);
  const auto after = mixer.Render(300);
  // The flushed play may still be fading before this frame, so only the samples after the ramp
  // have to be zero.
  for (size_t i = kRampFrames; i < after.size(); ++i) ASSERT_EQ(after[i], 0);
  // A flush is not a natural end, so window 9 hears nothing.
  EXPECT_TRUE(mixer.Pump().empty());
}

// ---------------------------------------------------------------------------

struct CutCase {
  const char* name;
  // A plain function pointer: the lambdas in the list cannot capture, and get what they need as
  // arguments.
  void (*cut)(MixSessionHandle session, MixWaveHandle loud);
  // Decides both what must be heard after the fade, 500 or silence, and whether the quiet play's
  // notice is expected.
  bool otherChannelSurvives;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cuts : public testing::TestWithParam<CutCase> {};

// Channel 0 sounds a loud constant with a play queued behind it, channel 1
// a quiet one. After the cut, the loud channel fades out over the ramp
// (no step larger than the ramp allows) and nothing queued there sounds.
TEST_P(Cuts, FadeOutOverTheRampAndPostNothing) {
  const CutCase& c = GetParam();
  OfflineMixer mixer(44, 1);
  const MixWaveHandle loud = mixer.LoadConstant(16000, 5000);
  const MixWaveHandle queued = mixer.LoadConstant(-9000, 5000);
  const MixWaveHandle quiet = mixer.LoadConstant(500, 5000);
  // The three plays carry the windows 1, 2 and 3, so a notice names the play that posted it.
  ASSERT_EQ(mixer.Play(loud, 0, 0, 0, 1), 0);
  ASSERT_EQ(mixer.Play(queued, 0, 0, 0, 2), 0);
  ASSERT_EQ(mixer.Play(quiet, 1, 0, 0, 3), 0);
  auto out = mixer.Render(100);
  // 16000 + 500: both channels really sound before the cut, so the silence checked later is the
  // cut's doing.
  ASSERT_EQ(out.back(), 16500);
  c.cut(mixer.Session(), loud);
  // Long enough to pass frame 5000, where the quiet play ends by itself and may post.
  const auto after = mixer.Render(6000);
  // Joining the two renders puts the moment of the cut, between frames 99 and 100, inside the
  // range examined for steps.
  out.insert(out.end(), after.begin(), after.end());
  // Both channels may fade at once.
  EXPECT_LE(LargestStep(std::vector<int16_t>(out.begin(), out.begin() + 300)),
            (16000 + 500) / 64 + 1);
  const int16_t rest = c.otherChannelSurvives ? 500 : 0;
  // The check stops at 5000 because the quiet play ends there. A queued play that survived the cut
  // would show as -9000 in the sum.
  for (size_t i = 100 + kRampFrames; i < 5000; ++i) ASSERT_EQ(out[i], rest) << "frame " << i;
  // Only the quiet play, when it is left to end by itself, posts.
  const std::vector<Notice> expected =
      c.otherChannelSurvives ? std::vector<Notice>{{3, WaveDoneMessage}} : std::vector<Notice>{};
  EXPECT_EQ(mixer.Pump(), expected);
}

// The two cases with AllChannels pass channel 7, on which nothing plays, so they succeed only if
// the flag overrides the number.
INSTANTIATE_TEST_SUITE_P(
    Mixer, Cuts,
    testing::Values(
        CutCase{"FlushOne", [](MixSessionHandle s, MixWaveHandle) { MixFlushChannel(s, 0, 0); },
                true},
        CutCase{"FlushOneNoRemix",
                [](MixSessionHandle s, MixWaveHandle) { MixFlushChannel(s, 0, NoRemix); }, true},
        CutCase{"FlushAll",
                [](MixSessionHandle s, MixWaveHandle) { MixFlushChannel(s, 7, AllChannels); },
                false},
        CutCase{"CloseChannel", [](MixSessionHandle s, MixWaveHandle) { MixCloseChannel(s, 0, 0); },
                true},
        CutCase{"CloseAll",
                [](MixSessionHandle s, MixWaveHandle) { MixCloseChannel(s, 7, AllChannels); },
                false}),
    [](const auto& each) { return each.param.name; });

TEST(Mixer, FreeingASoundingWaveFadesItAndLetsTheQueueGoOn) {
  OfflineMixer mixer(44, 1);
  const MixWaveHandle loud = mixer.LoadConstant(16000, 5000);
  const MixWaveHandle next = mixer.LoadConstant(300, 200);
  // The loud play loops without end, so the one queued behind it can start only because freeing
  // the wave ends the loop.
  ASSERT_EQ(mixer.Play(loud, 0, 0, 0xFFFF, 1), 0);
  ASSERT_EQ(mixer.Play(next, 0, 0, 0, 2), 0);
  auto out = mixer.Render(50);
  ASSERT_EQ(MixFreeWave(mixer.Session(), loud), 0);
  const auto after = mixer.Render(400);
  out.insert(out.end(), after.begin(), after.end());
  // The next play's own onset (300) comes on top of the fade.
  EXPECT_LE(LargestStep(std::vector<int16_t>(out.begin(), out.begin() + 200)),
            16000 / 64 + 300 + 1);
  // The next play takes over at frame 50, right at the free, and lasts 200 frames, up to 250. Its
  // first frames lie under the fade and are left out here.
  for (size_t i = 50 + kRampFrames; i < 250; ++i) ASSERT_EQ(out[i], 300) << "frame " << i;
  for (size_t i = 250; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i;
  // The freed play, window 1, was cut and posts nothing; the queued one reached its own end.
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{2, WaveDoneMessage}}));
  // The handle is dead after the free: it reports no frames and a new play of it is refused.
  EXPECT_EQ(MixWaveFrames(mixer.Session(), loud), 0u);
  EXPECT_NE(mixer.Play(loud, 0), 0);
}

// ---------------------------------------------------------------------------

struct RefusedCase {
  const char* name;
  // Builds the request from a session with all channels open, a wave of its
  // own and a wave of another session.
  PlayParams (*request)(MixSessionHandle session, MixWaveHandle own, MixWaveHandle foreign);
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedPlay : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedPlay, SoundsNothingAndPostsNothing) {
  // A second live session supplies a wave handle that is genuine but belongs elsewhere, which is a
  // different case from a number never handed out.
  OfflineMixer other(44, 1);
  const MixWaveHandle foreign = other.LoadConstant(4000, 20);
  OfflineMixer mixer(44, 1);
  const MixWaveHandle own = mixer.LoadConstant(4000, 20);
  // Prepares the ClosedChannel case; no other case uses channel 6.
  ASSERT_EQ(MixCloseChannel(mixer.Session(), 6, 0), 0);
  const PlayParams params = GetParam().request(mixer.Session(), own, foreign);
  // The record goes straight to MixPlay, since the cases need control of fields such as the size
  // and the session.
  EXPECT_NE(MixPlay(&params), 0);
  EXPECT_EQ(mixer.Render(64), std::vector<int16_t>(64, 0));
  // The other session is rendered as well, so a play that wrongly went to the wave's owner would
  // be heard.
  EXPECT_EQ(other.Render(64), std::vector<int16_t>(64, 0));
  EXPECT_TRUE(mixer.Pump().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, RefusedPlay,
    testing::Values(RefusedCase{"WaveZero",
                                [](MixSessionHandle s, MixWaveHandle, MixWaveHandle) {
                                  // The fields are record size, session, channel, wave, window,
                                  // flags and loops. Each case spoils one of them and keeps the
                                  // rest valid, so a refusal can be put down to that field; window
                                  // 5 would receive a notice if the play were taken.
                                  return PlayParams{18, s, 0, 0, 5, 0, 0};
                                }},
                    RefusedCase{"UnknownWave",
                                [](MixSessionHandle s, MixWaveHandle own, MixWaveHandle) {
                                  return PlayParams{18, s, 0, own + 1000, 5, 0, 0};
                                }},
                    RefusedCase{"OtherSessionsWave",
                                [](MixSessionHandle s, MixWaveHandle, MixWaveHandle foreign) {
                                  return PlayParams{18, s, 0, foreign, 5, 0, 0};
                                }},
                    RefusedCase{"ClosedChannel",
                                [](MixSessionHandle s, MixWaveHandle own, MixWaveHandle) {
                                  return PlayParams{18, s, 6, own, 5, 0, 0};
                                }},
                    RefusedCase{"ChannelAboveSeven",
                                [](MixSessionHandle s, MixWaveHandle own, MixWaveHandle) {
                                  // The first number past the valid channels 0 to 7.
                                  return PlayParams{18, s, 8, own, 5, 0, 0};
                                }},
                    RefusedCase{"NegativeChannel",
                                [](MixSessionHandle s, MixWaveHandle own, MixWaveHandle) {
                                  return PlayParams{18, s, -1, own, 5, 0, 0};
                                }},
                    RefusedCase{"WrongRecordSize",
                                [](MixSessionHandle s, MixWaveHandle own, MixWaveHandle) {
                                  return PlayParams{16, s, 0, own, 5, 0, 0};
                                }},
                    RefusedCase{"SessionZero",
                                [](MixSessionHandle, MixWaveHandle own, MixWaveHandle) {
                                  return PlayParams{18, 0, 0, own, 5, 0, 0};
                                }}),
    [](const auto& each) { return each.param.name; });

TEST(Mixer, LaterChangesToTheRecordDoNotTouchAPlayUnderWay) {
  OfflineMixer mixer(44, 1);
  const MixWaveHandle wave = mixer.LoadConstant(1200, 100);
  PlayParams params{sizeof(PlayParams), mixer.Session(), 0, wave, 4, 0, 0};
  ASSERT_EQ(MixPlay(&params), 0);
  // All three fields change before the first frame is rendered. If the record were read again
  // later, the play would loop without end, post to no window or lose its wave; instead it sounds
  // for its 100 frames and window 4 gets the notice.
  params.Loops = 0xFFFF;
  params.NotifyWnd = 0;
  params.Wave = 0;
  const auto out = mixer.Render(300);
  for (size_t i = 0; i < 100; ++i) ASSERT_EQ(out[i], 1200);
  for (size_t i = 100; i < 300; ++i) ASSERT_EQ(out[i], 0);
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{4, WaveDoneMessage}}));
}

}  // namespace
}  // namespace mixertest
