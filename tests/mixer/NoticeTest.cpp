// End-of-play notices: only at natural ends, once, in order, to the play's
// window, when the buffer holding the last frame is handed over.
#include <gtest/gtest.h>
#include <poll.h>

#include <array>

#include "MixEngine.h"
#include "MixerFixture.h"

namespace mixertest {
namespace {

bool NoticeFdReadable() {
  pollfd p{MixNoticeFd(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(Notices, ComeWithTheBufferHoldingTheLastFrame) {
  OfflineMixer mixer(22, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(50, 100), 0, 0, 0, 0x1234), 0);
  mixer.Render(99);
  EXPECT_FALSE(NoticeFdReadable());
  EXPECT_TRUE(mixer.Pump().empty());
  mixer.Render(1);
  EXPECT_TRUE(NoticeFdReadable());
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{0x1234, WaveDoneMessage}}));
  EXPECT_FALSE(NoticeFdReadable()) << "delivery leaves the fd readable";
  mixer.Render(500);
  EXPECT_EQ(mixer.Pump().size(), 1u) << "one play, one notice";
}

TEST(Notices, ArriveInTheOrderPlaysEndEachToItsWindow) {
  OfflineMixer mixer(44, 2);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 30), 0, 0, 0, 1), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 10), 1, 0, 0, 2), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 20), 2, 0, 0, 3), 0);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 5), 2, 0, 0, 4), 0);   // queued behind 3
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 12), 3, 0, 0, 0), 0);  // no window: no notice
  mixer.Render(64);
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{2, WaveDoneMessage},
                                               {3, WaveDoneMessage},
                                               {4, WaveDoneMessage},
                                               {1, WaveDoneMessage}}));
}

TEST(Notices, ComeWhenDeliveredDirectlyWithoutPump) {
  OfflineMixer mixer(11, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 10), 0, 0, 0, 77), 0);
  mixer.Render(16);
  MixDeliverNotices();
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{77, WaveDoneMessage}}));
}

struct NoticeCutCase {
  const char* name;
  void (*cut)(OfflineMixer& mixer, MixWaveHandle wave);
};
void PrintTo(const NoticeCutCase& c, std::ostream* os) { *os << c.name; }

class NoNoticeAfterCut : public testing::TestWithParam<NoticeCutCase> {};

// A timed loop replays on each notice: a play cut short must post nothing,
// or the loop would replay early.
TEST_P(NoNoticeAfterCut, CutPlaysStaySilent) {
  OfflineMixer mixer(22, 1);
  const MixWaveHandle wave = mixer.LoadConstant(1000, 200);
  ASSERT_EQ(mixer.Play(wave, 2, 0, 0, 0x3AA), 0);
  ASSERT_EQ(mixer.Play(wave, 2, 0, 0, 0x3AB), 0);  // queued: dropped by the cut too
  mixer.Render(50);
  GetParam().cut(mixer, wave);
  // Long enough for both plays to have ended, had they gone on; a closed
  // session renders nothing.
  std::vector<int16_t> rest(1000);
  MixRenderOffline(mixer.Session(), rest.data(), rest.size());
  const std::vector<Notice> seen = mixer.Pump();
  for (const Notice& n : seen)
    EXPECT_NE(n.window & 0xFF00, 0x300) << "notice from a cut play, window " << n.window;
}

INSTANTIATE_TEST_SUITE_P(
    Notices, NoNoticeAfterCut,
    testing::Values(
        NoticeCutCase{"Flush", [](OfflineMixer& m,
                                  MixWaveHandle) { MixFlushChannel(m.Session(), 2, NoRemix); }},
        NoticeCutCase{
            "FlushAll",
            [](OfflineMixer& m, MixWaveHandle) { MixFlushChannel(m.Session(), 7, AllChannels); }},
        NoticeCutCase{"ClearQueue",
                      [](OfflineMixer& m, MixWaveHandle) {
                        // The new play has a window of its own, which must be the only one heard from.
                        ASSERT_EQ(m.Play(m.LoadConstant(5, 10), 2, PlayClearQueue, 0, 0x111), 0);
                      }},
        NoticeCutCase{"FreeWave",
                      [](OfflineMixer& m, MixWaveHandle w) { MixFreeWave(m.Session(), w); }},
        NoticeCutCase{"CloseChannel",
                      [](OfflineMixer& m, MixWaveHandle) { MixCloseChannel(m.Session(), 2, 0); }},
        NoticeCutCase{"CloseSession",
                      [](OfflineMixer& m, MixWaveHandle) { MixCloseSession(m.Session()); }}),
    [](const auto& each) { return each.param.name; });

TEST(Notices, ClearQueueReplacementStillPostsAtItsEnd) {
  OfflineMixer mixer(22, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1000, 200), 2, 0, 0, 0x301), 0);
  mixer.Render(10);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(5, 10), 2, PlayClearQueue, 0, 0x111), 0);
  mixer.Render(400);
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{0x111, WaveDoneMessage}}));
}

TEST(Notices, AnEndBeforeTheSessionClosesIsStillDelivered) {
  OfflineMixer mixer(11, 1);
  ASSERT_EQ(mixer.Play(mixer.LoadConstant(1, 10), 0, 0, 0, 42), 0);
  mixer.Render(20);
  ASSERT_EQ(MixCloseSession(mixer.Session()), 0);
  EXPECT_EQ(mixer.Pump(), (std::vector<Notice>{{42, WaveDoneMessage}}));
}

// Far more ends than the notice ring holds, in single buffers and across
// many buffers before one pump: every one is delivered, the first ones in
// the order the plays ended.
TEST(Notices, NoneIsLostHoweverManyEndBeforeAPump) {
  OfflineMixer mixer(11, 1);
  const MixWaveHandle wave = mixer.LoadConstant(1, 1);
  constexpr int kRounds = 5;
  constexpr int kPerChannel = 64;  // a full queue of one-frame plays
  for (int round = 0; round < kRounds; ++round) {
    for (int16_t ch = 0; ch < MixChannelCount; ++ch)
      for (int k = 0; k < kPerChannel; ++k)
        ASSERT_EQ(mixer.Play(wave, ch, 0, 0, static_cast<MixWindowHandle>(0x100 + ch)), 0);
    mixer.Render(kPerChannel);  // every queue ends within this one buffer
  }
  const std::vector<Notice>& seen = mixer.Pump();
  ASSERT_EQ(seen.size(), static_cast<size_t>(kRounds * MixChannelCount * kPerChannel));
  std::array<int, MixChannelCount> perWindow{};
  for (const Notice& n : seen) {
    ASSERT_EQ(n.message, WaveDoneMessage);
    ASSERT_GE(n.window, 0x100);
    ASSERT_LT(n.window, 0x100 + MixChannelCount);
    ++perWindow[n.window - 0x100];
  }
  for (int count : perWindow) EXPECT_EQ(count, kRounds * kPerChannel);
  // Frame k of the first buffer ends the k-th play of every channel, lowest
  // channel first.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(seen[i].window, 0x100 + i % MixChannelCount) << i;
  // Once drained, the ring carries notices in order again.
  const size_t before = seen.size();
  ASSERT_EQ(mixer.Play(wave, 3, 0, 0, 0x203), 0);
  ASSERT_EQ(mixer.Play(wave, 1, 0, 0, 0x201), 0);
  mixer.Render(4);
  const std::vector<Notice>& after = mixer.Pump();
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_EQ(after[after.size() - 2].window, 0x201);
  EXPECT_EQ(after.back().window, 0x203);
}

// The engine itself, as an output drives it.
class EngineNotices : public testing::Test {
 protected:
  void SetUp() override {
    mixcore::MixCommand open;
    open.kind = mixcore::MixCommand::Kind::OpenChannels;
    open.mask = 0xFF;
    ASSERT_TRUE(engine_.Send(open));
  }
  void Play(int16_t channel, MixWindowHandle window, uint32_t frames = 1) {
    mixcore::MixCommand play;
    play.kind = mixcore::MixCommand::Kind::Play;
    play.channel = channel;
    play.play.samples = wave_.data();
    play.play.frames = frames;
    play.play.wave = 1;
    play.play.notifyWindow = window;
    ASSERT_TRUE(engine_.Send(play));
  }
  void Render(size_t frames) {
    std::vector<int16_t> out(frames);
    engine_.Render(out.data(), frames);
  }
  std::vector<MixWindowHandle> Take(size_t most = SIZE_MAX) {
    std::vector<MixWindowHandle> windows;
    mixcore::EndNotice notice;
    while (windows.size() < most && engine_.TakeNotice(notice)) windows.push_back(notice.window);
    return windows;
  }

  std::vector<int16_t> wave_ = std::vector<int16_t>(1000, 100);
  mixcore::MixEngine engine_{11025, 1, -1};
};

// Ends counted past the ring's room reach the window before the ends of
// plays that ended later, even once the window has made room in the ring.
TEST_F(EngineNotices, CountedEndsComeBeforeLaterOnes) {
  for (int round = 0; round < 5; ++round) {
    for (int16_t ch = 0; ch < MixChannelCount; ++ch)
      for (int k = 0; k < 8; ++k) Play(ch, 0x100);
    Render(8);
  }
  ASSERT_EQ(Take(10).size(), 10u);  // room in the ring again; the table still counts
  Play(0, 0x999);
  Render(4);
  const std::vector<MixWindowHandle> rest = Take();
  ASSERT_EQ(rest.size(), 5u * MixChannelCount * 8 - 10 + 1);
  EXPECT_EQ(rest.back(), 0x999);
}

// A notice waits until the play's last frame is heard: the delay the
// output gives, in frames rendered after that frame.
TEST_F(EngineNotices, WaitUntilTheLastFrameIsHeard) {
  struct Case {
    uint32_t delay;
    size_t framesAfterEnd;  // rendered after the buffer holding the end
    bool told;
  };
  for (const Case& c :
       std::vector<Case>{{0, 0, true}, {100, 0, false}, {100, 60, false}, {100, 100, true}}) {
    SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", then " << c.framesAfterEnd);
    engine_.SetHeardDelay(c.delay);
    Play(2, 0x42, 50);
    Render(50);  // the play ends on this buffer's last frame
    if (c.framesAfterEnd != 0) Render(c.framesAfterEnd);
    EXPECT_EQ(Take().size(), c.told ? 1u : 0u);
    EXPECT_EQ(engine_.Idle(), c.told) << "an output would stop with a notice still waiting";
    engine_.ReleaseHeldNotices();
    Take();
  }
}

}  // namespace
}  // namespace mixertest
