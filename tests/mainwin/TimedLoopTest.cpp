// The timed loop as a state table (Off, Ready, Playing, Pausing), the choice
// of the timed slot by text, the pause steps and the wave-done and tick
// handlers.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TUserInput.h"

namespace {

// Counted from 0, while the choice box counts from 1: this slot is chosen with the text "4", and
// kOtherSlot with "6".
constexpr int kTimedSlot = 3;  // the timed slot in the table
constexpr int kOtherSlot = 5;  // another slot

// The window stores no such value; Now() derives it from TimedSlot, TimedLoopOn and the timer. Off
// means no slot is chosen, Ready that one is chosen but its loop is not running.
enum class Loop { Off, Ready, Playing, Pausing };

const char* Name(Loop s) {
  switch (s) {
    case Loop::Off:
      return "Off";
    case Loop::Ready:
      return "Ready";
    case Loop::Playing:
      return "Playing";
    case Loop::Pausing:
      return "Pausing";
  }
  // Reached just for a value outside the enumerators; it gives the function a result on that path
  // too.
  return "?";
}

// Brings the window into a loop state through the same choice, press and notice that the rows use
// as events, and reads the state back from the window's own variables.
class TimedLoop : public MainWindowTest {
 protected:
  // The timed slot chosen and, for Playing and Pausing, started by its press.
  void Enter(Loop state) {
    // Set before the first return, so it holds for each state. 60000 ms is also the upper bound of
    // the pause steps.
    LoopDelayMs = 60000;  // no tick comes during a table row
    if (state == Loop::Off) return;
    ChooseTimed(std::to_string(kTimedSlot + 1));
    if (state == Loop::Ready) return;
    W().PlayButton(kTimedSlot)->Click();
    // Calls the handler directly, so no sound has to play to its end; the notice moves Playing to
    // Pausing.
    if (state == Loop::Pausing) W().WaveDone(notice_);
  }

  // The order of the tests matters: the timer is looked at last, so a timer running while the loop
  // is off reads as Ready, not as Pausing.
  Loop Now() {
    if (TimedSlot < 0) return Loop::Off;
    if (!TimedLoopOn) return Loop::Ready;
    return W().LoopTimer->Running() ? Loop::Pausing : Loop::Playing;
  }

  // The notice window is set in the timed slot and nowhere else.
  void ExpectNotifyInvariant() {
    // With no slot chosen TimedSlot is -1, which matches no index, so all eight windows must be 0.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(Slots[i].Play.NotifyWnd, i == TimedSlot ? MainWnd : 0) << "slot " << i;
    }
  }

  TMessage notice_{WaveDoneMessage, 0, 0, 0};
};

struct LoopRow {
  const char* name;
  Loop from;
  // Gets the fixture, so that an event can reach the window and the loop boxes.
  std::function<void(TimedLoop&)> event;
  Loop to;
  // The expected TimedSlot, counted from 0, or -1 for none.
  int16_t timedSlot;
  // A function rather than a list, because the table is built before any test runs; the expected
  // calls are worked out inside the test, once the state is entered.
  std::function<Calls()> effect;
  // Always the box of kTimedSlot, even in rows that end with kOtherSlot chosen: there it shows
  // that the old slot's box has lost its red.
  TColor timedColour;  // the timed slot's box afterwards
};

void PrintTo(const LoopRow& c, std::ostream* os) { *os << c.name; }

class TimedLoopTable : public TimedLoop, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(TimedLoopTable, Transition) {
  const LoopRow& row = GetParam();
  Enter(row.from);
  // Stops the row here if the start state was not reached, since the checks after the event would
  // then mean nothing.
  ASSERT_EQ(Now(), row.from) << Name(Now());
  // Taken before the event, so the expectation rests on the slot as it was then. The clearing that
  // follows drops the calls made by Enter, such as the play of the first press.
  const Calls effect = row.effect();
  ClearRecordedMixCalls();

  row.event(*this);

  EXPECT_EQ(Now(), row.to) << Name(Now());
  EXPECT_EQ(TimedSlot, row.timedSlot);
  // Compares the whole list in order, so an extra mixer call fails the row as surely as a lacking
  // one.
  EXPECT_EQ(RecordedMixCallTexts(), effect);
  EXPECT_EQ(W().LoopBox(kTimedSlot)->Color(), row.timedColour);
  // Holds the rule that a running timed loop shows red, whatever colour the row itself names.
  if (row.to == Loop::Playing || row.to == Loop::Pausing) {
    EXPECT_EQ(W().LoopBox(kTimedSlot)->Color(), clRed);
  }
  ExpectNotifyInvariant();
}

// Sets the text first and then runs the change handler, which judges what the box holds.
void Choose(TimedLoop& t, const std::string& text) {
  t.W().LoopChnl->SetText(text);
  t.W().LoopChnlChange(t.W().LoopChnl);
}
void PressTimed(TimedLoop& t) { t.W().PlayButton(kTimedSlot)->Click(); }
// Delivers the notice with no sound having ended, so it can be tried in any state, even Off.
void Notice(TimedLoop& t) {
  TMessage m{WaveDoneMessage, 0, 0, 0};
  t.W().WaveDone(m);
}
// Runs the timer's handler at once, without waiting for the 60 s pause.
void Tick(TimedLoop& t) { t.W().LoopTimerTimer(t.W().LoopTimer); }

// The same event does different things by state: a press starts the loop from Ready but ends it
// from Playing or Pausing, and a tick replays just from Pausing. Ending by press or QUIET! keeps
// the slot chosen (Ready); choosing "--" gives it up (Off).
const LoopRow kLoopRows[] = {
    {"OffChooseSlot", Loop::Off, [](TimedLoop& t) { Choose(t, "4"); }, Loop::Ready, kTimedSlot,
     NoCalls, clBtnFace},
    {"ReadyChooseOther", Loop::Ready, [](TimedLoop& t) { Choose(t, "6"); }, Loop::Ready, kOtherSlot,
     NoCalls, clBtnFace},
    {"ReadyChooseNone", Loop::Ready, [](TimedLoop& t) { Choose(t, "--"); }, Loop::Off, -1, NoCalls,
     clBtnFace},
    // A new choice stops the repetition, not the sound: no mixer call.
    {"PlayingChooseNone", Loop::Playing, [](TimedLoop& t) { Choose(t, "--"); }, Loop::Off, -1,
     NoCalls, clBtnFace},
    {"PlayingChooseOther", Loop::Playing, [](TimedLoop& t) { Choose(t, "6"); }, Loop::Ready,
     kOtherSlot, NoCalls, clBtnFace},
    {"PausingChooseOther", Loop::Pausing, [](TimedLoop& t) { Choose(t, "6"); }, Loop::Ready,
     kOtherSlot, NoCalls, clBtnFace},
    {"PlayingChooseSameChangesNothing", Loop::Playing, [](TimedLoop& t) { Choose(t, "4"); },
     Loop::Playing, kTimedSlot, NoCalls, clRed},
    {"ReadyPressStarts", Loop::Ready, PressTimed, Loop::Playing, kTimedSlot,
     [] { return PlayCalls(kTimedSlot); }, clRed},
    {"PlayingPressStops", Loop::Playing, PressTimed, Loop::Ready, kTimedSlot, NoCalls, clBtnFace},
    {"PausingPressStops", Loop::Pausing, PressTimed, Loop::Ready, kTimedSlot, NoCalls, clBtnFace},
    {"PlayingNoticeStartsPause", Loop::Playing, Notice, Loop::Pausing, kTimedSlot, NoCalls, clRed},
    {"PausingNoticeKeepsPausing", Loop::Pausing, Notice, Loop::Pausing, kTimedSlot, NoCalls, clRed},
    {"ReadyNoticeIgnored", Loop::Ready, Notice, Loop::Ready, kTimedSlot, NoCalls, clBtnFace},
    {"OffNoticeIgnored", Loop::Off, Notice, Loop::Off, -1, NoCalls, clBtnFace},
    {"PausingTickReplays", Loop::Pausing, Tick, Loop::Playing, kTimedSlot,
     [] { return PlayCalls(kTimedSlot); }, clRed},
    {"ReadyTickOnlyPumps", Loop::Ready, Tick, Loop::Ready, kTimedSlot,
     [] { return Calls{"MixPump()"}; }, clBtnFace},
    {"PausingQuiet", Loop::Pausing, [](TimedLoop& t) { t.W().QuBtn->Click(); }, Loop::Ready,
     kTimedSlot, [] { return Calls{QuietCall()}; }, clBtnFace},
    {"PlayingQuiet", Loop::Playing, [](TimedLoop& t) { t.W().QuBtn->Click(); }, Loop::Ready,
     kTimedSlot, [] { return Calls{QuietCall()}; }, clBtnFace},
    {"PausingUncheckRedBox", Loop::Pausing,
     [](TimedLoop& t) {
       // Enter makes the box red without checking it, so it has to be checked before it can be
       // unchecked. The two steps together must make a single flush call.
       t.SetLoop(kTimedSlot, true);
       t.SetLoop(kTimedSlot, false);
     },
     Loop::Ready, kTimedSlot, [] { return Calls{FlushCall(kTimedSlot, NoRemix)}; }, clBtnFace},
    {"PausingPauseStep", Loop::Pausing, [](TimedLoop& t) { t.W().Tenths->ClickDown(); },
     Loop::Pausing, kTimedSlot, NoCalls, clRed},
};

INSTANTIATE_TEST_SUITE_P(States, TimedLoopTable, ::testing::ValuesIn(kLoopRows),
                         [](const auto& each) { return std::string(each.param.name); });

// Starts with three flags set; choosing must take away PlayLruChannel and leave the other two as
// they were.
TEST_F(TimedLoop, ChoosingStripsNextChannelAndSetsTheNoticeWindow) {
  Slots[kTimedSlot].Play.Flags = PlayClearQueue | PlayLruChannel | PlayHighPriority;
  ChooseTimed("4");
  EXPECT_EQ(uint32_t{Slots[kTimedSlot].Play.Flags}, PlayClearQueue | PlayHighPriority);
  EXPECT_EQ(Slots[kTimedSlot].Play.NotifyWnd, MainWnd);
  EXPECT_EQ(LoopChnlText, "4");
}

TEST_F(TimedLoop, ChoosingTheSameSlotAgainChangesNotEvenTheText) {
  ChooseTimed("1");
  ASSERT_EQ(TimedSlot, 0);
  // "12" is first found at position 0, which is slot 0. That slot is already chosen, so the stored
  // text stays "1"; with no slot chosen before, the same input is stored as "12".
  ChooseTimed("12");  // chooses slot 0 again
  EXPECT_EQ(TimedSlot, 0);
  EXPECT_EQ(LoopChnlText, "1");
}

// The slot is checked and already started, so its endless loop must give way: one flush, the box
// unchecked and Loops back to 0.
TEST_F(TimedLoop, ChoosingALoopingSlotUnchecksItAndFlushesItsChannel) {
  SetLoop(kOtherSlot, true);
  W().PlayButton(kOtherSlot)->Click();
  ASSERT_EQ(W().LoopBox(kOtherSlot)->Color(), clGreen);
  ClearRecordedMixCalls();
  ChooseTimed("6");
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{FlushCall(kOtherSlot, NoRemix)}));
  EXPECT_FALSE(W().LoopBox(kOtherSlot)->Checked());
  EXPECT_EQ(W().LoopBox(kOtherSlot)->Color(), clBtnFace);
  EXPECT_EQ(Slots[kOtherSlot].Play.Loops, 0);
  EXPECT_EQ(TimedSlot, kOtherSlot);
}

// Unlike a started loop, a box that is merely checked survives the choice. It then wins at the
// press: the slot turns green, and the timed loop stays off although the slot is the timed one.
TEST_F(TimedLoop, ChoosingACheckedIdleSlotKeepsItLoopingWithoutEnd) {
  SetLoop(kOtherSlot, true);
  ClearRecordedMixCalls();
  ChooseTimed("6");
  EXPECT_EQ(RecordedMixCallTexts(), Calls{});
  EXPECT_TRUE(W().LoopBox(kOtherSlot)->Checked());
  W().PlayButton(kOtherSlot)->Click();
  EXPECT_EQ(W().LoopBox(kOtherSlot)->Color(), clGreen) << "an endless loop, not the timed loop";
  EXPECT_FALSE(TimedLoopOn);
}

// Texts are judged by where they first occur in "12345678--".
struct TextRow {
  const char* typed;
  // "--" means that no slot was chosen.
  const char* before;  // the accepted choice before typing
  int16_t slot;        // the choice afterwards
  const char* shown;   // the box's text afterwards
};

void PrintTo(const TextRow& c, std::ostream* os) {
  *os << '"' << c.typed << "\" after \"" << c.before << '"';
}

class ChoiceText : public TimedLoop, public ::testing::WithParamInterface<TextRow> {};

TEST_P(ChoiceText, IsAcceptedOrSetBack) {
  const TextRow& row = GetParam();
  // The window starts with no slot chosen, so "--" needs no step of its own.
  if (std::string(row.before) != "--") ChooseTimed(row.before);
  ChooseTimed(row.typed);
  EXPECT_EQ(TimedSlot, row.slot);
  EXPECT_EQ(W().LoopChnl->Text(), row.shown);
  EXPECT_EQ(LoopChnlText, row.shown);
}

// The position found is the slot: "78" is at 6, "8-" at 7. Position 8, where "-" and "--" are
// first found, means none. "9", "21" and "1-" are not found, so the earlier choice and its text
// come back.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChoiceText,
    ::testing::Values(
        TextRow{"1", "--", 0, "1"}, TextRow{"8", "--", 7, "8"}, TextRow{"12", "--", 0, "12"},
        TextRow{"78", "--", 6, "78"}, TextRow{"8-", "--", 7, "8-"}, TextRow{"-", "3", -1, "-"},
        TextRow{"--", "3", -1, "--"}, TextRow{"9", "--", -1, "--"}, TextRow{"0", "--", -1, "--"},
        TextRow{"1-", "--", -1, "--"}, TextRow{"", "--", -1, "--"}, TextRow{"x", "--", -1, "--"},
        TextRow{"9", "3", 2, "3"}, TextRow{"", "5", 4, "5"}, TextRow{"21", "5", 4, "5"}));

// List entries count from 0 like the slots, so entry 6 is slot 6; entry 8 follows the eight
// digits.
TEST_F(TimedLoop, PickingFromTheListChooses) {
  W().Show();
  TUserInput::PickItem(W().LoopChnl, 6);
  EXPECT_EQ(TimedSlot, 6);
  TUserInput::PickItem(W().LoopChnl, 8);  // "--"
  EXPECT_EQ(TimedSlot, -1);
}

TEST_F(TimedLoop, ADigitTypedIntoTheBoxFirstPlaysThenChooses) {
  W().Show();
  W().LoopChnl->SetFocus();
  // Without this the digit could join the old text: "--3" is not found in the list of choices and
  // would be refused.
  TUserInput::PressKey(&W(), VK_A, ssCtrl);  // select the text to type over it
  ClearRecordedMixCalls();
  TUserInput::Type(W().LoopChnl, "3");
  // ASSERT, because the next lines index the second call.
  ASSERT_EQ(RecordedMixCalls().size(), 2u);
  EXPECT_EQ(RecordedMixCalls()[1].Play.Channel, 2);
  EXPECT_EQ(RecordedMixCalls()[1].Play.NotifyWnd, 0) << "the play came before the choice";
  EXPECT_EQ(TimedSlot, 2) << "the digit also reached the box";
}

// The four pause steps, bounded to 0.1 ... 60.0 s, and the text format.
struct StepRow {
  unsigned from;  // tenths
  // Compared by name in the test; a name that matches none of the four would step nothing.
  const char* arrow;
  unsigned to;
  const char* text;
};

void PrintTo(const StepRow& c, std::ostream* os) { *os << c.arrow << " from " << c.from; }

class PauseStep : public TimedLoop, public ::testing::WithParamInterface<StepRow> {};

TEST_P(PauseStep, StepsAndShows) {
  const StepRow& row = GetParam();
  // Tenths to milliseconds; the largest start, 600, gives 60000, which still fits in 16 bits.
  LoopDelayMs = static_cast<uint16_t>(row.from * 100);
  const std::string arrow = row.arrow;
  if (arrow == "SecsDown") W().Secs->ClickDown();
  if (arrow == "SecsUp") W().Secs->ClickUp();
  if (arrow == "TenthsDown") W().Tenths->ClickDown();
  if (arrow == "TenthsUp") W().Tenths->ClickUp();
  EXPECT_EQ(LoopDelayMs, row.to * 100);
  EXPECT_EQ(W().LoopTime->Text(), row.text);
}

// A second is ten tenths, and a step past a bound lands on the bound: 15 - 10 is 5, but 10 - 10
// becomes 1, and 595 + 10 becomes 600. The text pads the seconds to two digits, so 99 reads
// "09.9".
INSTANTIATE_TEST_SUITE_P(
    Steps, PauseStep,
    ::testing::Values(StepRow{1, "SecsDown", 1, "00.1"}, StepRow{1, "TenthsDown", 1, "00.1"},
                      StepRow{10, "SecsDown", 1, "00.1"}, StepRow{11, "SecsDown", 1, "00.1"},
                      StepRow{15, "SecsDown", 5, "00.5"}, StepRow{600, "SecsUp", 600, "60.0"},
                      StepRow{600, "TenthsUp", 600, "60.0"}, StepRow{590, "SecsUp", 600, "60.0"},
                      StepRow{591, "SecsUp", 600, "60.0"}, StepRow{595, "SecsUp", 600, "60.0"},
                      StepRow{580, "SecsUp", 590, "59.0"}, StepRow{24, "TenthsUp", 25, "02.5"},
                      StepRow{104, "TenthsUp", 105, "10.5"}, StepRow{100, "TenthsDown", 99, "09.9"},
                      StepRow{1, "SecsUp", 11, "01.1"}, StepRow{2, "TenthsDown", 1, "00.1"}));

TEST_F(TimedLoop, APauseStepLeavesACountdownUnderWayAlone) {
  Enter(Loop::Playing);
  // Must come after Enter, which sets 60000, and before the notice, which starts the timer with
  // the pause of that moment.
  LoopDelayMs = 200;
  W().WaveDone(notice_);
  ASSERT_EQ(W().LoopTimer->Interval(), 200u);
  W().Secs->ClickUp();
  EXPECT_EQ(W().LoopTimer->Interval(), 200u);
  EXPECT_TRUE(W().LoopTimer->Running());
  // The step does count for the next pause: 200 + 1000.
  EXPECT_EQ(LoopDelayMs, 1200);
}

// Notices during a countdown, in real time with a wide margin: an unchanged
// pause is not prolonged, a changed one restarts with its new length.
struct CountdownCase {
  const char* name;
  bool changePause;
  int earliestMs, latestMs;  // when the tick comes, from the first notice
};

void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.name; }

class Countdown : public TimedLoop, public ::testing::WithParamInterface<CountdownCase> {};

// Sends one notice to start the pause and another about 100 ms into it, then times the replay from
// the first.
TEST_P(Countdown, SecondNoticeDuringThePause) {
  using Clock = std::chrono::steady_clock;
  Enter(Loop::Playing);
  LoopDelayMs = 200;
  const auto start = Clock::now();
  W().WaveDone(notice_);
  TUserInput::Wait(100);
  if (GetParam().changePause) W().Tenths->ClickUp();  // 0.3 s
  const Calls replay = PlayCalls(kTimedSlot);
  // Leaves the list empty, so the first call to appear in the loop below is the replay.
  ClearRecordedMixCalls();
  W().WaveDone(notice_);
  // Waits in short turns until the timer replays the slot. After 2 s it gives up, and the
  // comparison with the expected calls then fails instead of the test hanging.
  while (RecordedMixCalls().empty() && Clock::now() - start < std::chrono::seconds(2)) {
    TUserInput::Wait(5);
  }
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(RecordedMixCallTexts(), replay);
  EXPECT_GE(ms, GetParam().earliestMs);
  EXPECT_LE(ms, GetParam().latestMs);
}

// Unchanged, the tick is due at 200 ms; a restart at 100 ms would put it at 300, past the limit of
// 290. Changed, the new 300 ms run from the second notice, so it is due near 400; the old
// countdown would end at 200, well before 390.
INSTANTIATE_TEST_SUITE_P(Notices, Countdown,
                         ::testing::Values(CountdownCase{"PauseUnchanged", false, 190, 290},
                                           CountdownCase{"PauseChanged", true, 390, 600}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
