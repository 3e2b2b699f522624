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
  // Margins of 60 ms and more, so that a loaded machine's stalls do not
  // decide it: a countdown kept would tick at 300, a restarted one at 481.
  timer->SetInterval(300);
  TUserInput::Wait(180);
  EXPECT_TRUE(ticks.empty());
  timer->SetInterval(301);  // restarts: the tick comes 301 ms from now
  TUserInput::Wait(240);
  EXPECT_TRUE(ticks.empty());
  TUserInput::Wait(240);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_GE(ticks[0], 420);
}

TEST_F(TimerFixture, TheSameIntervalAgainLeavesTheCountdownAlone) {
  timer->SetInterval(300);
  TUserInput::Wait(180);
  timer->SetInterval(300);  // no restart: the tick comes 300 ms after the start
  TUserInput::Wait(210);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_LT(ticks[0], 465);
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
