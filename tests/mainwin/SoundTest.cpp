// Real sound through the offline output: what the operator hears when slots
// loop, are stopped, are silenced by QUIET! and replay in the timed loop.
// Test waves are square waves, so every sounding sample has the wave's
// magnitude and silence is told apart sample by sample.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "TApplication.h"

namespace {

constexpr int Loud = 4000;  // half the test waves' amplitude

class SoundTest : public MainWindowTest {
 protected:
  // Renders `ms` of audio one device buffer at a time, in step with real
  // time as a device takes it, handling notices and messages after each
  // buffer. `afterBuffer` runs after each, with the frames rendered so far.
  std::vector<int16_t> RenderPaced(int ms, const std::function<void(size_t)>& afterBuffer = {}) {
    using Clock = std::chrono::steady_clock;
    const size_t block = BufferFrames();
    const size_t total = SessionRate() * static_cast<size_t>(ms) / 1000;
    const auto start = Clock::now();
    std::vector<int16_t> out;
    while (out.size() < total) {
      const auto due = start + std::chrono::microseconds(out.size() * 1000000 / SessionRate());
      std::this_thread::sleep_until(due);
      const std::vector<int16_t> part = Render(block);
      out.insert(out.end(), part.begin(), part.end());
      if (afterBuffer) afterBuffer(out.size());
    }
    return out;
  }

  static bool Sounding(int16_t s) { return std::abs(s) > Loud; }

  // [first, end) of each run of sounding frames.
  static std::vector<std::pair<size_t, size_t>> Runs(const std::vector<int16_t>& out) {
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t f = 0; f < out.size(); ++f) {
      if (!Sounding(out[f])) continue;
      if (!runs.empty() && runs.back().second == f) {
        runs.back().second = f + 1;
      } else {
        runs.push_back({f, f + 1});
      }
    }
    return runs;
  }

  static size_t CountSounding(const std::vector<int16_t>& out, size_t from = 0) {
    size_t n = 0;
    for (size_t f = from; f < out.size(); ++f) n += Sounding(out[f]) ? 1 : 0;
    return n;
  }

  static bool SilentFrom(const std::vector<int16_t>& out, size_t from) {
    for (size_t f = from; f < out.size(); ++f) {
      if (out[f] != 0) return false;
    }
    return true;
  }
};

struct StopCase {
  const char* name;
  bool byPress;  // else by unchecking the loop box
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class LoopStop : public SoundTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LoopStop, LoopRepeatsSeamlesslyUntilStopped) {
  const uint32_t rate = SessionRate();
  GiveSlotSound(0, "loop.wav", rate / 20);  // 0.05 s, repeated six times below
  SetLoop(0, true);
  W().Button0->Click();
  ASSERT_EQ(W().LoopBox(0)->Color(), clGreen);

  const std::vector<int16_t> looping = Render(rate * 3 / 10);
  const auto runs = Runs(looping);
  ASSERT_EQ(runs.size(), 1u) << "no gap between the repetitions";
  EXPECT_LT(runs[0].first, BufferFrames());
  EXPECT_EQ(runs[0].second, looping.size());

  if (GetParam().byPress) {
    W().Button0->Click();
  } else {
    SetLoop(0, false);
  }
  EXPECT_EQ(W().LoopBox(0)->Color(), clBtnFace);
  const std::vector<int16_t> after = Render(rate / 2);
  EXPECT_TRUE(SilentFrom(after, CutFrames + BufferFrames()));
}

INSTANTIATE_TEST_SUITE_P(Stops, LoopStop,
                         ::testing::Values(StopCase{"ByPress", true}, StopCase{"ByUncheck", false}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(SoundTest, PressingAGreenSlotSilencesItsWholeChannel) {
  const uint32_t rate = SessionRate();
  GiveSlotSound(1, "long.wav", rate);  // 1 s, played once
  GiveSlotSound(0, "loop.wav", rate / 20);
  Slots[1].Play.Channel = 0;
  Slots[0].Play.Flags = PlayHighPriority;  // queue behind what plays
  W().Button1->Click();
  EXPECT_GT(CountSounding(Render(rate / 20)), 0u);
  SetLoop(0, true);
  W().Button0->Click();  // queued behind slot 1's one-shot
  ASSERT_EQ(W().LoopBox(0)->Color(), clGreen);
  EXPECT_EQ(CountSounding(Render(rate / 20)), rate / 20) << "slot 1 still sounds";

  W().Button0->Click();
  EXPECT_EQ(W().LoopBox(0)->Color(), clBtnFace);
  const std::vector<int16_t> after = Render(rate * 3 / 2);
  EXPECT_TRUE(SilentFrom(after, CutFrames + BufferFrames()))
      << "the one-shot of slot 1 and the queued loop are gone too";
}

TEST_F(SoundTest, QuietSilencesEveryChannelWithARamp) {
  const uint32_t rate = SessionRate();
  for (int i = 0; i < 3; ++i) {
    GiveSlotSound(i, "s" + std::to_string(i) + ".wav", rate);
    W().PlayButton(i)->Click();
  }
  SetLoop(3, true);
  GiveSlotSound(3, "loop.wav", rate / 20);
  W().Button3->Click();
  const std::vector<int16_t> before = Render(rate / 20);
  EXPECT_EQ(CountSounding(before, BufferFrames()), before.size() - BufferFrames());

  W().QuBtn->Click();
  const std::vector<int16_t> after = Render(rate);
  // No click: the level falls over several dozen samples instead of at once.
  auto level = [&](size_t from, size_t to) {
    double sum = 0;
    for (size_t f = from; f < to; ++f) sum += std::abs(int{after[f]});
    return sum / double(to - from);
  };
  EXPECT_GT(level(0, 8), Loud) << "cut at once, not ramped";
  EXPECT_GT(level(0, 16), level(16, 32));
  EXPECT_GT(level(16, 32), level(32, CutFrames));
  EXPECT_TRUE(SilentFrom(after, CutFrames)) << "every channel silent";
}

TEST_F(SoundTest, TimedSlotPassesAreSeparatedByThePause) {
  const uint32_t rate = SessionRate();
  const uint32_t waveFrames = rate / 10;  // 0.1 s
  GiveSlotSound(0, "timed.wav", waveFrames);
  ChooseTimed("1");
  W().Tenths->ClickUp();  // 0.2 s
  ASSERT_EQ(LoopDelayMs, 200);
  W().Button0->Click();
  ASSERT_EQ(W().LoopBox(0)->Color(), clRed);

  const std::vector<int16_t> out = RenderPaced(1000);
  const auto runs = Runs(out);
  ASSERT_GE(runs.size(), 3u);
  const double bufferMs = 1000.0 * BufferFrames() / rate;
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].second < out.size()) {
      EXPECT_NEAR(double(runs[r].second - runs[r].first), waveFrames, 2.0) << "pass " << r;
    }
    if (r == 0) continue;
    const double gapMs = 1000.0 * double(runs[r].first - runs[r - 1].second) / rate;
    // One device buffer either way, plus a generous allowance for the
    // timer's lateness on a loaded machine.
    EXPECT_GE(gapMs, 200 - bufferMs - 2) << "gap " << r;
    EXPECT_LE(gapMs, 200 + bufferMs + 80) << "gap " << r;
  }
}

struct StopTimedCase {
  const char* name;
  std::function<void(TJingler&)> stop;
};

void PrintTo(const StopTimedCase& c, std::ostream* os) { *os << c.name; }

class TimedStop : public SoundTest, public ::testing::WithParamInterface<StopTimedCase> {};

// The pass under way plays to its end; no replay follows.
TEST_P(TimedStop, StopsTheRepetitionNotTheSound) {
  const uint32_t rate = SessionRate();
  const uint32_t waveFrames = rate / 5;  // 0.2 s
  GiveSlotSound(0, "timed.wav", waveFrames);
  ChooseTimed("1");
  W().Button0->Click();
  bool stopped = false;
  const std::vector<int16_t> out = RenderPaced(700, [&](size_t frames) {
    if (!stopped && frames >= waveFrames / 2) {
      GetParam().stop(W());
      stopped = true;
    }
  });
  const auto runs = Runs(out);
  ASSERT_EQ(runs.size(), 1u) << "no replay";
  EXPECT_NEAR(double(runs[0].second - runs[0].first), waveFrames, 2.0) << "the pass played out";
  EXPECT_EQ(W().LoopBox(0)->Color(), clBtnFace);
}

INSTANTIATE_TEST_SUITE_P(Ways, TimedStop,
                         ::testing::Values(StopTimedCase{"PressAgain",
                                                         [](TJingler& w) { w.Button0->Click(); }},
                                           StopTimedCase{"ChooseNone",
                                                         [](TJingler& w) {
                                                           w.LoopChnl->SetText("--");
                                                           w.LoopChnlChange(w.LoopChnl);
                                                         }},
                                           StopTimedCase{"ChooseAnother",
                                                         [](TJingler& w) {
                                                           w.LoopChnl->SetText("2");
                                                           w.LoopChnlChange(w.LoopChnl);
                                                         }}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
