// A sounding slot shows it: through the offline output, the play button's
// bar and tooltip follow the current pass, idle buttons show nothing, and
// the refresh runs only while something sounds.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TApplication.h"

namespace {

constexpr int kShownSlot = 2;  // the slot driven; its button is "Slot 3"

struct ProgressCase {
  const char* name;
  std::function<void(MainWindowTest&)> prepare;  // before the press
  double passes;                                 // rendered before looking
  std::string hint;                              // of a 2-second wave
  std::string timeLeft;                          // inside the button
  std::string loopName;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

class ProgressShown : public MainWindowTest, public ::testing::WithParamInterface<ProgressCase> {
 protected:
  // Two samples a frame leave room for a stereo session. Notices and window messages are handled
  // before this returns, so a Tick after it sees a pass that has ended.
  void Render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    ASSERT_EQ(MixRenderOffline(MixSession, out.data(), frames), frames);
    MixDeliverNotices();
    Application->ProcessMessages();
  }
  // Calls the refresh handler directly, so the checks don't depend on when the real timer fires.
  void Tick() { W().ProgressTimer->OnTimer(W().ProgressTimer); }

  // The index counts from 0 and the texts from 1: for i = 2 the hint is "Play slot 3 (key 3)". A
  // progress of -1 stands for no bar, while 0 would be a position in a pass.
  void ExpectIdle(int i) {
    EXPECT_EQ(W().PlayButton(i)->Progress(), -1.0) << "slot " << i + 1;
    EXPECT_EQ(W().PlayButton(i)->Hint(),
              "Play slot " + std::to_string(i + 1) + " (key " + std::to_string(i + 1) + ")");
    EXPECT_EQ(W().PlayButton(i)->ProgressText(), "") << "slot " << i + 1;
  }
};

TEST_P(ProgressShown, FollowsThePassAndStopsWhenSilent) {
  const ProgressCase& c = GetParam();
  const uint32_t frames = 2 * SessionRate();
  GiveSlotSound(kShownSlot, "Applause", frames);
  // Loaded but not pressed, so the idle check below also covers a slot that has a sound.
  GiveSlotSound(kShownSlot + 1, "Bell", frames);
  c.prepare(*this);
  EXPECT_FALSE(W().ProgressTimer->Running()) << "no refresh while idle";

  W().PlayButton(kShownSlot)->Click();
  EXPECT_TRUE(W().ProgressTimer->Running());
  EXPECT_GE(W().ProgressTimer->Interval(), 1000u / 30) << "at most 30 refreshes a second";
  Tick();  // nothing mixed yet: the play has not begun, the refresh goes on
  EXPECT_TRUE(W().ProgressTimer->Running());

  // 1.3 passes of the 2-second wave are 2.6 s of output: one whole pass and 0.6 s of the next,
  // which leaves 1.4 s.
  Render(static_cast<size_t>(frames * c.passes));
  Tick();
  // Whole passes are cut off: 1.3 gives 0.3. The tolerance of 0.01 is 20 ms of the wave.
  EXPECT_NEAR(W().PlayButton(kShownSlot)->Progress(), c.passes - static_cast<int>(c.passes), 0.01);
  EXPECT_EQ(W().PlayButton(kShownSlot)->Hint(), "Play slot 3 (key 3)\n" + c.hint);
  EXPECT_EQ(W().PlayButton(kShownSlot)->ProgressText(), c.timeLeft);
  EXPECT_EQ(W().PlayButton(kShownSlot)->AccessibleDescription(), "Sounding; key 3 presses it");
  EXPECT_EQ(W().LoopBox(kShownSlot)->AccessibleName(), c.loopName);
  for (int i = 0; i < SlotCount; ++i)
    if (i != kShownSlot) ExpectIdle(i);

  W().QuBtn->Click();
  Render(BufferFrames());
  Tick();
  ExpectIdle(kShownSlot);
  EXPECT_EQ(W().PlayButton(kShownSlot)->AccessibleDescription(), "key 3 presses it");
  // The refresh may take some ticks to stop; the limit of 30 keeps the test from hanging if it
  // goes on.
  for (int n = 0; n < 30 && W().ProgressTimer->Running(); ++n) Tick();
  EXPECT_FALSE(W().ProgressTimer->Running()) << "silence stops the refresh";
}

// SetLoop takes the slot as an index from 0, ChooseTimed as the text of its number from 1, hence
// the + 1 in the timed case.
INSTANTIATE_TEST_SUITE_P(
    Modes, ProgressShown,
    ::testing::Values(
        ProgressCase{"Once", [](MainWindowTest&) {}, 0.5, "0:01.0 left", "0:01.0", "Slot 3 loop"},
        ProgressCase{"Looping", [](MainWindowTest& mw) { mw.SetLoop(kShownSlot, true); }, 1.3,
                     "Looping, 0:01.4 left in this pass", "\u221e 0:01.4", "Slot 3 loop, looping"},
        ProgressCase{"Timed",
                     [](MainWindowTest& mw) { mw.ChooseTimed(std::to_string(kShownSlot + 1)); },
                     0.8, "Timed loop, 0:00.4 left in this pass", "\u21bb 0:00.4",
                     "Slot 3 loop, timed loop running"}),
    [](const auto& each) { return std::string(each.param.name); });

// A one-shot played to its end goes back to the idle look by itself.
TEST_F(MainWindowTest, AOneShotPlayedOutLooksIdleAgain) {
  const uint32_t frames = SessionRate() / 2;
  GiveSlotSound(0, "Gong", frames);
  W().PlayButton(0)->Click();
  // One buffer more than the wave, so that its end falls inside the render. With one sample a
  // frame, the vector fits a mono session.
  std::vector<int16_t> out(frames + BufferFrames());
  ASSERT_EQ(MixRenderOffline(MixSession, out.data(), out.size()), out.size());
  // No notices are delivered first: the refresh alone has to bring the idle look back.
  W().ProgressTimer->OnTimer(W().ProgressTimer);
  EXPECT_EQ(W().PlayButton(0)->Progress(), -1.0);
  EXPECT_EQ(W().PlayButton(0)->Hint(), "Play slot 1 (key 1)");
  EXPECT_EQ(W().PlayButton(0)->ProgressText(), "");
}

// Between passes of the timed loop the button counts the pause down.
TEST_F(MainWindowTest, TheTimedPauseCountsDownInTheButton) {
  const uint32_t frames = SessionRate() / 2;
  GiveSlotSound(0, "Gong", frames);
  ChooseTimed("1");
  // The extra second keeps the pause from being over before the tick below looks at it.
  W().SecsUpClick(W().Secs);  // 1.1 s
  W().PlayButton(0)->Click();
  std::vector<int16_t> out(frames + BufferFrames());
  ASSERT_EQ(MixRenderOffline(MixSession, out.data(), out.size()), out.size());
  MixDeliverNotices();
  Application->ProcessMessages();
  ASSERT_TRUE(W().LoopTimer->Running()) << "the pass ended: the pause runs";
  W().ProgressTimer->OnTimer(W().ProgressTimer);
  // rfind at position 0 tests for a prefix. The time after it is not compared, because it depends
  // on when the tick comes.
  EXPECT_EQ(W().PlayButton(0)->ProgressText().rfind("pause ", 0), 0u)
      << W().PlayButton(0)->ProgressText();
  EXPECT_NE(W().PlayButton(0)->Hint().find("next pass in"), std::string::npos);
  EXPECT_TRUE(W().ProgressTimer->Running()) << "the countdown keeps the refresh going";
}

}  // namespace
