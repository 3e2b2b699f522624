// Timers: the interval rules, measured with short countdowns.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "TTimer.h"
#include "ToolkitTesting.h"

namespace {

// A timer owned by a hidden form, whose ticks are timed from the start of
// the test.
struct TimerFixture : ::testing::Test {
  TimerFixture() : timer(new TTimer(&form)) {
    clock.start();
    timer->SetInterval(0);
    timer->OnTimer = [this](TObject*) { ticks.push_back(clock.elapsed()); };
  }
  TForm form;
  TTimer* timer;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
};

TEST_F(TimerFixture, IntervalZeroNeverTicks) {
  TUserInput::Wait(150);
  EXPECT_TRUE(ticks.empty());
  EXPECT_FALSE(timer->Running());
}

TEST_F(TimerFixture, ANewIntervalStartsTheCountdownFromZero) {
  timer->SetInterval(100);
  TUserInput::Wait(60);
  EXPECT_TRUE(ticks.empty());
  timer->SetInterval(101);  // restarts: the tick comes 101 ms from now
  TUserInput::Wait(80);
  EXPECT_TRUE(ticks.empty());
  TUserInput::Wait(80);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_GE(ticks[0], 160);
}

TEST_F(TimerFixture, TheSameIntervalAgainLeavesTheCountdownAlone) {
  timer->SetInterval(100);
  TUserInput::Wait(60);
  timer->SetInterval(100);  // no restart: the tick comes 100 ms after the start
  TUserInput::Wait(70);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_LT(ticks[0], 155);
}

TEST_F(TimerFixture, IntervalZeroStopsACountdownUnderWay) {
  timer->SetInterval(60);
  TUserInput::Wait(20);
  timer->SetInterval(0);
  EXPECT_FALSE(timer->Running());
  TUserInput::Wait(100);
  EXPECT_TRUE(ticks.empty());
}

TEST_F(TimerFixture, EachCountdownEndRunsOnTimerAndTheNextStarts) {
  timer->SetInterval(40);
  TUserInput::Wait(190);
  // Ends at 40, 80, 120, 160; a busy machine may lose at most the last.
  EXPECT_GE(ticks.size(), 3u);
  EXPECT_LE(ticks.size(), 4u);
  EXPECT_TRUE(timer->Running());
}

TEST_F(TimerFixture, AHandlerThatStopsTheTimerGetsOneTick) {
  timer->OnTimer = [this](TObject*) {
    ticks.push_back(clock.elapsed());
    timer->SetInterval(0);
  };
  timer->SetInterval(30);
  TUserInput::Wait(150);
  EXPECT_EQ(ticks.size(), 1u);
  EXPECT_FALSE(timer->Running());
}

TEST_F(TimerFixture, AHandlerThatRetimesTheTimerRestartsIt) {
  timer->OnTimer = [this](TObject*) {
    ticks.push_back(clock.elapsed());
    timer->SetInterval(0);
    if (ticks.size() == 1) timer->SetInterval(80);
  };
  timer->SetInterval(30);
  TUserInput::Wait(200);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_GE(ticks[1] - ticks[0], 75);
}

TEST_F(TimerFixture, DisablingStopsItAndEnablingStartsAFreshCountdown) {
  // Margins of 100 ms on every side, so that a loaded machine's stalls do
  // not decide the outcome: a resumed countdown would tick 100 ms after the
  // enable, a fresh one 300 ms after it.
  timer->SetInterval(300);
  TUserInput::Wait(200);
  timer->SetEnabled(false);
  EXPECT_FALSE(timer->Running());
  TUserInput::Wait(350);
  EXPECT_TRUE(ticks.empty());
  timer->SetEnabled(true);
  TUserInput::Wait(200);
  EXPECT_TRUE(ticks.empty());
  TUserInput::Wait(250);
  EXPECT_EQ(ticks.size(), 1u);
}

TEST(TimerOwnership, AFormTakesItsTimersWithIt) {
  int ticks = 0;
  {
    TForm form;
    auto* timer = new TTimer(&form);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetInterval(20);
  }
  TUserInput::Wait(60);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
