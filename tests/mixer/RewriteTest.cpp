// A command heard inside the stretch an output wrote ahead: the engine goes
// back to a frame in it and renders from there again. A test server keeps
// every frame written and takes writes over old frames as PulseAudio does;
// what it holds after a command is compared with a plain render that met
// the command at the frame where the rewrite began, sample for sample, and
// so are the end notices and when they leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MixEngine.h"
#include "RewriteWindow.h"

namespace mixcore {
namespace {

constexpr uint32_t kRewriteRate = 8000;
constexpr uint16_t kRewriteChannels = 2;
constexpr size_t kServerBlock = 64;     // frames per write, as the server asks
constexpr uint64_t kBuffered = 300;     // frames written ahead of the one played
constexpr uint64_t kFirstBuffer = 384;  // written before playing begins
constexpr uint32_t kMargin = 10;
constexpr uint64_t kTotal = 1600;

// Waves of distinct ramps, so that a frame out of place shows.
std::vector<int16_t> StereoRamp(size_t frames, int16_t from, int16_t step) {
  std::vector<int16_t> wave(frames * kRewriteChannels);
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < kRewriteChannels; ++c)
      wave[f * kRewriteChannels + c] =
          static_cast<int16_t>(from + step * static_cast<int>(f) + 7 * static_cast<int>(c));
  return wave;
}
const std::vector<int16_t> kLoop = StereoRamp(97, -3000, 61);    // repeats at odd places
const std::vector<int16_t> kShort = StereoRamp(250, 1000, 9);    // ends inside the stretch
const std::vector<int16_t> kNext = StereoRamp(60, -200, -13);    // queued behind it
const std::vector<int16_t> kPress = StereoRamp(180, 4000, -17);  // the press

MixCommand Play(int channel, const std::vector<int16_t>& wave, MixWaveHandle handle,
                MixWindowHandle notify, uint16_t loops = 0, uint32_t flags = 0) {
  MixCommand play;
  play.kind = MixCommand::Kind::Play;
  play.channel = static_cast<int16_t>(channel);
  play.flags = flags;
  play.play.samples = wave.data();
  play.play.frames = static_cast<uint32_t>(wave.size() / kRewriteChannels);
  play.play.wave = handle;
  play.play.notifyWindow = notify;
  play.play.loopsLeft = loops;
  return play;
}

MixCommand Simple(MixCommand::Kind kind, uint8_t mask = 0, MixWaveHandle wave = 0) {
  MixCommand command;
  command.kind = kind;
  command.mask = mask;
  command.wave = wave;
  return command;
}

// A level command; `frames` is a fade's length.
MixCommand Level(MixCommand::Kind kind, float gain, uint8_t mask = 0, MixWaveHandle wave = 0,
                 uint32_t frames = 0) {
  MixCommand command = Simple(kind, mask, wave);
  command.gain = gain;
  command.frames = frames;
  return command;
}

// Channel 0 loops, channel 1 plays a short wave and then another, each
// ending with a notice.
void Start(MixEngine& engine) {
  ASSERT_TRUE(engine.Send(Simple(MixCommand::Kind::OpenChannels, 0xFF)));
  ASSERT_TRUE(engine.Send(Play(0, kLoop, 1, 0, kLoopForever)));
  ASSERT_TRUE(engine.Send(Play(1, kShort, 2, 7)));
  ASSERT_TRUE(engine.Send(Play(1, kNext, 3, 8)));
}

// What a sound server keeps of a stream. `honoursSeeks` false: a server
// that appends whatever it is given, as one that ignores the seek would.
class TestServer : public RewriteWindow::Sink {
 public:
  explicit TestServer(bool honoursSeeks) : honoursSeeks_(honoursSeeks) {}
  bool Put(const int16_t* frames, size_t count, uint64_t at) override {
    if (!honoursSeeks_) at = writeIndex_;
    if (stream_.size() < (at + count) * kRewriteChannels)
      stream_.resize((at + count) * kRewriteChannels);
    std::copy(frames, frames + count * kRewriteChannels,
              stream_.begin() + static_cast<ptrdiff_t>(at * kRewriteChannels));
    writeIndex_ = at + count;
    return true;
  }
  uint64_t WriteIndex() const { return writeIndex_; }
  const std::vector<int16_t>& Stream() const { return stream_; }

 private:
  const bool honoursSeeks_;
  std::vector<int16_t> stream_;
  uint64_t writeIndex_ = 0;
};

// The notices taken, with the frame written by then (a block's end).
using Notices = std::vector<std::pair<MixWindowHandle, uint64_t>>;

void Take(MixEngine& engine, uint64_t at, Notices& notices) {
  EndNotice notice;
  while (engine.TakeNotice(notice))
    notices.emplace_back(notice.window, (at + kServerBlock - 1) / kServerBlock * kServerBlock);
}

// One command, sent when the stream holds `sentAt` frames written.
struct Step {
  uint64_t sentAt;
  std::function<void(MixEngine&)> send;
};

struct RewriteCase {
  const char* name;
  std::vector<Step> steps;
  // The command lets out notices of plays that ended before it was sent:
  // with the window they leave at that moment, not before.
  bool bringsNoticesForward = false;
};
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

void Send(MixEngine& engine, const MixCommand& command) { ASSERT_TRUE(engine.Send(command)); }

const RewriteCase kRewriteCases[] = {
    {"APlay", {{640, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }}}},
    // Channel 1 moved on to its queued play inside the stretch: rendered
    // again, that play starts from its first frame again.
    {"APlayWhileAQueueMovesOn", {{448, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }}}},
    {"QuietCutsEverything",
     {{640, [](MixEngine& e) { Send(e, Simple(MixCommand::Kind::Flush, 0xFF)); }}}},
    // The short wave and the one queued behind it ended inside the stretch:
    // their notices, rendered already, are taken back.
    {"AFlushBeforeEndsWritten",
     {{448, [](MixEngine& e) { Send(e, Simple(MixCommand::Kind::Flush, 0x02)); }}}},
    {"AFreedWave", {{704, [](MixEngine& e) { Send(e, Simple(MixCommand::Kind::CutWave, 0, 1)); }}}},
    // The plays stop inside the stretch: the ends rendered there never come.
    {"AHold", {{448, [](MixEngine& e) { Send(e, Simple(MixCommand::Kind::Hold)); }}}, true},
    {"AClearingPlay",
     {{384, [](MixEngine& e) { Send(e, Play(1, kPress, 4, 9, 0, PlayClearQueue)); }}}},
    // The level ramps take 10 ms (80 frames here): the second command goes
    // back to a mark inside the first one's ramp.
    {"AWaveLevelWhileItRamps",
     {{640, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::WaveLevel, 0.5f, 0, 1)); }},
      {704, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }}}},
    // The queued play starts inside the stretch at the level it was given.
    {"AWaveLevelOfAQueuedPlay",
     {{384, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::WaveLevel, 0.25f, 0, 3)); }}}},
    {"AMasterLevelWhileItRamps",
     {{640, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::MasterLevel, 0.6f)); }},
      {704, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::ChannelLevel, 1.7f, 0x01)); }}}},
    // A fade runs across the stretch and a later command goes back into it.
    {"AFadeStarted",
     {{448, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::Fade, 0.2f, 0x03, 0, 400)); }},
      {768, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }}}},
    // The fade to silence ends inside the stretch and cuts the channels,
    // the short wave's and its queued play's notices with them; the second
    // command goes back to before that end.
    {"AFadeOut",
     {{448, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::Fade, 0.0f, 0x03, 0, 64)); }},
      {512, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }}}},
    // Loud enough that the limiter holds the gain down across the stretch.
    {"ALimitedMix",
     {{384,
       [](MixEngine& e) {
         Send(e, Level(MixCommand::Kind::MasterLevel, 6.0f));
         MixCommand on = Simple(MixCommand::Kind::Limiter);
         on.flags = 1;
         Send(e, on);
       }},
      {640, [](MixEngine& e) { Send(e, Level(MixCommand::Kind::ChannelLevel, 0.5f, 0x02)); }}}},
    {"TwoInARow",
     {{640, [](MixEngine& e) { Send(e, Play(2, kPress, 4, 9)); }},
      {704, [](MixEngine& e) { Send(e, Simple(MixCommand::Kind::Flush, 0x04)); }}}},
};

struct Outcome {
  std::vector<int16_t> frames;
  Notices notices;
  std::vector<uint64_t> appliedAt;  // stream frame each step took effect at
};

// Writes the stream block by block as the server asks, the server playing a
// block for each block written, and rewrites at each command.
Outcome WithWindow(const RewriteCase& c, TestServer& server) {
  Outcome out;
  MixEngine engine(kRewriteRate, kRewriteChannels, -1);
  Start(engine);
  engine.SetHeardDelay(static_cast<uint32_t>(kBuffered));
  RewriteWindow window(engine, kMargin);
  window.Open();
  std::vector<int16_t> block(kServerBlock * kRewriteChannels);
  size_t next = 0;
  while (window.Written() < kTotal) {
    if (window.Written() == kFirstBuffer) {
      // The test write at the stream's start, once its first buffer is in.
      window.Rewrite(0, server, true);
      window.Confirm(server.WriteIndex());
    }
    if (next < c.steps.size() && window.Written() == c.steps[next].sentAt) {
      c.steps[next++].send(engine);
      out.appliedAt.push_back(window.Rewrite(window.Written() - kBuffered, server));
      Take(engine, window.Written(), out.notices);
    }
    engine.Render(block.data(), kServerBlock);
    server.Put(block.data(), kServerBlock, window.Written());
    window.Appended(kServerBlock);
    Take(engine, window.Written(), out.notices);
  }
  out.frames = server.Stream();
  out.frames.resize(kTotal * kRewriteChannels);
  return out;
}

// A plain render that meets each command at `appliedAt`, in the same
// blocks but for the splits there.
Outcome Plain(const RewriteCase& c, const std::vector<uint64_t>& appliedAt) {
  Outcome out;
  MixEngine engine(kRewriteRate, kRewriteChannels, -1);
  Start(engine);
  engine.SetHeardDelay(static_cast<uint32_t>(kBuffered));
  out.frames.resize(kTotal * kRewriteChannels);
  uint64_t done = 0;
  size_t next = 0;
  while (done < kTotal) {
    if (next < appliedAt.size() && done == appliedAt[next]) c.steps[next++].send(engine);
    uint64_t end = std::min<uint64_t>((done / kServerBlock + 1) * kServerBlock, kTotal);
    if (next < appliedAt.size()) end = std::min(end, appliedAt[next]);
    engine.Render(out.frames.data() + done * kRewriteChannels, end - done);
    done = end;
    Take(engine, done, out.notices);
  }
  return out;
}

class Rewrites : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrites, LeaveWhatARenderWithTheChangeThereGives) {
  TestServer server(true);
  const Outcome rewritten = WithWindow(GetParam(), server);
  ASSERT_EQ(rewritten.appliedAt.size(), GetParam().steps.size());
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const uint64_t sent = GetParam().steps[i].sentAt;
    // Heard a margin after the frame playing, not after the whole buffer.
    EXPECT_EQ(rewritten.appliedAt[i], sent - kBuffered + kMargin) << "step " << i;
  }
  Outcome plain = Plain(GetParam(), rewritten.appliedAt);
  ASSERT_EQ(rewritten.frames.size(), plain.frames.size());
  for (size_t i = 0; i < plain.frames.size(); ++i)
    ASSERT_EQ(rewritten.frames[i], plain.frames[i])
        << "frame " << i / kRewriteChannels << " channel " << i % kRewriteChannels;
  for (size_t i = 0; GetParam().bringsNoticesForward && i < GetParam().steps.size(); ++i)
    for (auto& [window, at] : plain.notices)
      if (at > rewritten.appliedAt[i] && at < GetParam().steps[i].sentAt)
        at = GetParam().steps[i].sentAt;
  EXPECT_EQ(rewritten.notices, plain.notices);
}

INSTANTIATE_TEST_SUITE_P(Commands, Rewrites, testing::ValuesIn(kRewriteCases),
                         [](const auto& each) { return std::string(each.param.name); });

// A server that ignores the seek: the test write shows it, the window
// closes, and each command applies at the write index as without one.
TEST(RewriteFallback, AServerIgnoringSeeksGetsTheCommandsAtTheWriteIndex) {
  for (const RewriteCase& c : kRewriteCases) {
    SCOPED_TRACE(c.name);
    TestServer server(false);
    Outcome appended = WithWindow(c, server);
    std::vector<uint64_t> atWrite;
    for (const Step& step : c.steps) atWrite.push_back(step.sentAt);
    EXPECT_EQ(appended.appliedAt, atWrite);
    // The server holds the plain stream, and the test write's frame twice.
    const Outcome plain = Plain(c, atWrite);
    std::vector<int16_t> held = server.Stream();
    const auto copy = held.begin() + static_cast<ptrdiff_t>(kFirstBuffer * kRewriteChannels);
    EXPECT_TRUE(std::equal(copy - kRewriteChannels, copy, copy));
    held.erase(copy, copy + kRewriteChannels);
    held.resize(kTotal * kRewriteChannels);
    EXPECT_EQ(held, plain.frames);
    EXPECT_EQ(appended.notices, plain.notices);
  }
}

// Nothing waits: nothing is rewritten, and the engine goes on as before.
TEST(RewriteWindowIdle, NoCommandNoRewrite) {
  MixEngine engine(kRewriteRate, kRewriteChannels, -1);
  Start(engine);
  RewriteWindow window(engine, kMargin);
  window.Open();
  std::vector<int16_t> block(kServerBlock * kRewriteChannels);
  TestServer server(true);
  for (int i = 0; i < 8; ++i) {
    engine.Render(block.data(), kServerBlock);
    server.Put(block.data(), kServerBlock, window.Written());
    window.Appended(kServerBlock);
  }
  EXPECT_EQ(window.Rewrite(100, server), window.Written());
  EXPECT_EQ(server.WriteIndex(), window.Written());
  // Closed, a waiting command stays for the next render.
  window.Close();
  ASSERT_TRUE(engine.Send(Simple(MixCommand::Kind::Flush, 0xFF)));
  EXPECT_EQ(window.Rewrite(100, server), window.Written());
  EXPECT_TRUE(engine.CommandsWaiting());
}

// The meters go on showing the mix after a rewind has taken the clock back
// before their last read.
TEST(RewriteWindowMeters, ShowTheStretchRenderedAgain) {
  MixEngine engine(kRewriteRate, kRewriteChannels, -1);
  Start(engine);
  RewriteWindow window(engine, kMargin);
  window.Open();
  std::vector<int16_t> block(kServerBlock * kRewriteChannels);
  TestServer server(true);
  MixMeters meters{};
  for (int i = 0; i < 8; ++i) {
    engine.Render(block.data(), kServerBlock);
    server.Put(block.data(), kServerBlock, window.Written());
    window.Appended(kServerBlock);
    engine.ReadMeters(&meters);
  }
  ASSERT_GT(meters.Channel[0], 0.0f);
  ASSERT_TRUE(engine.Send(Play(2, kPress, 4, 9)));
  ASSERT_LT(window.Rewrite(window.Written() - 4 * kServerBlock, server), window.Written());
  engine.ReadMeters(&meters);
  EXPECT_GT(meters.Channel[0], 0.0f);
  EXPECT_GT(meters.Channel[2], 0.0f);
}

}  // namespace
}  // namespace mixcore
