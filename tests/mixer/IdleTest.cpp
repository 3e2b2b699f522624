// An output may stop rendering while the engine is idle and start again at
// the next command: the stream it renders is then the same as if it had
// rendered silence all along, with only that silence left out.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "MixEngine.h"

namespace mixcore {
namespace {

// Not a multiple of the ramp, so idleness is asked mid-ramp too.
constexpr size_t kBlock = 48;

// Two engines fed the same commands: one renders through the idle gap,
// the other stops there and picks up again at the next command.
class IdlePause : public testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < wave_.size(); ++i) wave_[i] = static_cast<int16_t>(2000 + 7 * i);
    MixCommand open;
    open.kind = MixCommand::Kind::OpenChannels;
    open.mask = 0xFF;
    SendBoth(open);
  }
  void SendBoth(const MixCommand& command) {
    ASSERT_TRUE(running_.Send(command));
    ASSERT_TRUE(pausing_.Send(command));
  }
  void SendBoth(MixCommand::Kind kind, uint8_t mask = 0) {
    MixCommand command;
    command.kind = kind;
    command.mask = mask;
    SendBoth(command);
  }
  void PlayBoth(int16_t channel, uint32_t flags, uint16_t loops, MixWindowHandle notify) {
    MixCommand play;
    play.kind = MixCommand::Kind::Play;
    play.channel = channel;
    play.flags = flags;
    play.play.samples = wave_.data();
    play.play.frames = static_cast<uint32_t>(wave_.size());
    play.play.wave = 1;
    play.play.notifyWindow = notify;
    play.play.loopsLeft = loops;
    SendBoth(play);
  }
  // Renders `frames` on both engines into their streams.
  void RenderBoth(size_t frames) {
    Append(running_, runningOut_, frames);
    Append(pausing_, pausingOut_, frames);
  }
  // The pausing engine renders until idle and then stops; the running one
  // renders the same and then `gap` frames more, which must be silent.
  void IdleGap(size_t gap) {
    for (size_t rendered = 0; !pausing_.Idle(); rendered += kBlock) {
      ASSERT_LT(rendered, 20000u) << "never idle";
      RenderBoth(kBlock);
    }
    const size_t at = runningOut_.size();
    Append(running_, runningOut_, gap);
    for (size_t i = at; i < runningOut_.size(); ++i)
      ASSERT_EQ(runningOut_[i], 0) << "idle frame " << i;
    gaps_.push_back({at, gap});
  }
  // The running stream with its idle gaps left out.
  std::vector<int16_t> RunningWithoutGaps() const {
    std::vector<int16_t> out = runningOut_;
    for (auto gap = gaps_.rbegin(); gap != gaps_.rend(); ++gap)
      out.erase(out.begin() + gap->first, out.begin() + gap->first + gap->second);
    return out;
  }
  static void Append(MixEngine& engine, std::vector<int16_t>& out, size_t frames) {
    const size_t at = out.size();
    out.resize(at + frames);
    engine.Render(out.data() + at, frames);
  }
  static std::vector<EndNotice> Notices(MixEngine& engine) {
    std::vector<EndNotice> notices;
    EndNotice notice;
    while (engine.TakeNotice(notice)) notices.push_back(notice);
    return notices;
  }

  std::vector<int16_t> wave_ = std::vector<int16_t>(300);
  MixEngine running_{11025, 1, -1};
  MixEngine pausing_{11025, 1, -1};
  std::vector<int16_t> runningOut_;
  std::vector<int16_t> pausingOut_;
  std::vector<std::pair<size_t, size_t>> gaps_;  // where in runningOut_, how long
};

TEST_F(IdlePause, LeavesTheRenderedStreamUnchanged) {
  // Each way of falling silent: a play's natural end, a cut's fading tail,
  // a play ending under a reversed fade of the output, a repeat that ends,
  // a play ending while the output fades out.
  const std::vector<std::function<void()>> ways = {
      [&] { PlayBoth(0, 0, 0, 5); },
      [&] {
        PlayBoth(1, 0, kLoopForever, 0);
        RenderBoth(100);
        SendBoth(MixCommand::Kind::Flush, 0x02);
      },
      [&] {
        PlayBoth(2, 0, 0, 0);
        RenderBoth(10);
        SendBoth(MixCommand::Kind::Hold);
        RenderBoth(30);
        SendBoth(MixCommand::Kind::Release);
      },
      [&] { PlayBoth(3, 0, 2, 6); },
      // Last: it leaves the output held, the next play waiting for the release.
      [&] {
        PlayBoth(4, PlayClearQueue, 0, 0);
        RenderBoth(280);
        SendBoth(MixCommand::Kind::Hold);
      },
  };
  for (size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(way);
    ways[way]();
    IdleGap(1000);
    // The next play chooses its channel by the time channels fell idle.
    PlayBoth(0, PlayLruChannel, 0, 7);
    RenderBoth(kBlock);
  }
  SendBoth(MixCommand::Kind::Release);
  IdleGap(0);
  EXPECT_EQ(RunningWithoutGaps(), pausingOut_);
  const std::vector<EndNotice> runningNotices = Notices(running_);
  const std::vector<EndNotice> pausingNotices = Notices(pausing_);
  ASSERT_EQ(runningNotices.size(), pausingNotices.size());
  for (size_t i = 0; i < runningNotices.size(); ++i)
    EXPECT_EQ(runningNotices[i].window, pausingNotices[i].window) << "notice " << i;
}

}  // namespace
}  // namespace mixcore
