// The play, loop box and QUIET! handlers as a state table: the slot's state
// is its loop box's colour. Slot 2 is driven; it holds no wave, so nothing
// sounds, yet the colours follow the case taken (as they must for a slot
// whose file failed to load). Every row also runs with the safety lock on.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"

namespace {

constexpr int kPlayedSlot = 2;  // the slot driven

enum class From { Idle, IdleChecked, Looping, Timed, TimedChecked };
enum class Event { Press, Check, Uncheck, Quiet };

struct PlaybackRow {
  const char* name;
  From from;
  bool timedSlot;  // the driven slot is the timed slot
  Event event;
  TColor to;
  // The mixer calls of the event.
  std::function<Calls()> effect;
  uint16_t loops;    // the driven slot's Loops afterwards
  bool timedLoopOn;  // afterwards
  bool timerRunning;
};

struct PlaybackCase {
  PlaybackRow row;
  bool locked;
};

void PrintTo(const PlaybackCase& c, std::ostream* os) {
  *os << c.row.name << (c.locked ? " locked" : "");
}

class PlaybackTable : public MainWindowTest, public ::testing::WithParamInterface<PlaybackCase> {
 protected:
  // Brings the driven slot into `from` the way the operator would have, then sets the
  // colour as the handlers would have left it.
  void Enter(From from, bool timed) {
    // Next Chan. on, so the tests see who clears it.
    Slots[kPlayedSlot].Play.Flags = PlayClearQueue | PlayLruChannel | PlayHighPriority;
    if (timed) ChooseTimed(std::to_string(kPlayedSlot + 1));
    const bool checked = from == From::IdleChecked || from == From::Looping ||
                         from == From::TimedChecked;
    if (checked) SetLoop(kPlayedSlot, true);
    if (from == From::Looping) W().LoopBox(kPlayedSlot)->SetColor(clGreen);
    if (from == From::Timed || from == From::TimedChecked) {
      W().LoopBox(kPlayedSlot)->SetColor(clRed);
      TimedLoopOn = true;
      LoopDelayMs = 60000;
      W().LoopTimer->SetInterval(LoopDelayMs);  // pausing between passes
    }
  }

  void Fire(Event event) {
    switch (event) {
      case Event::Press:
        W().PlayButton(kPlayedSlot)->Click();
        break;
      case Event::Check:
        SetLoop(kPlayedSlot, true);
        break;
      case Event::Uncheck:
        SetLoop(kPlayedSlot, false);
        break;
      case Event::Quiet:
        W().QuBtn->Click();
        break;
    }
  }
};

TEST_P(PlaybackTable, Transition) {
  const PlaybackRow& row = GetParam().row;
  Enter(row.from, row.timedSlot);
  if (GetParam().locked) W().Safety1->Click();
  const bool checkedBefore = W().LoopBox(kPlayedSlot)->Checked();
  const int16_t timedBefore = TimedSlot;
  const Calls effect = row.effect();
  ClearRecordedMixCalls();

  Fire(row.event);

  EXPECT_EQ(RecordedMixCallTexts(), effect);
  EXPECT_EQ(W().LoopBox(kPlayedSlot)->Color(), row.to);
  EXPECT_EQ(Slots[kPlayedSlot].Play.Loops, row.loops);
  EXPECT_EQ(TimedLoopOn, row.timedLoopOn);
  EXPECT_EQ(W().LoopTimer->Running(), row.timerRunning);
  EXPECT_EQ(TimedSlot, timedBefore) << "no handler here changes the choice";
  if (row.event == Event::Press || row.event == Event::Quiet) {
    EXPECT_EQ(W().LoopBox(kPlayedSlot)->Checked(), checkedBefore)
        << "presses and QUIET! keep the check";
  }
  if (Slots[kPlayedSlot].Play.Loops != 0) {
    EXPECT_EQ(uint32_t{Slots[kPlayedSlot].Play.Flags} & PlayLruChannel, 0u)
        << "a looping slot keeps to its channel";
  }
}

Calls Play() { return PlayCalls(kPlayedSlot); }
Calls FlushOwn() { return {FlushCall(kPlayedSlot, NoRemix)}; }

// from, timed slot?, event -> colour, calls, Loops, TimedLoopOn, timer running
const PlaybackRow kPlaybackRows[] = {
    {"IdlePressUncheckedPlaysOnce", From::Idle, false, Event::Press, clBtnFace, Play, 0, false,
     false},
    {"IdlePressTimedStartsTimedLoop", From::Idle, true, Event::Press, clRed, Play, 0, true, false},
    {"IdlePressCheckedStartsLooping", From::IdleChecked, false, Event::Press, clGreen, Play,
     LoopForever, false, false},
    {"IdlePressCheckedTimedSlotLoopsToo", From::IdleChecked, true, Event::Press, clGreen, Play,
     LoopForever, false, false},
    {"LoopingPressFlushesOwnChannel", From::Looping, false, Event::Press, clBtnFace, FlushOwn,
     LoopForever, false, false},
    {"TimedPressStopsRepetitionNotSound", From::Timed, true, Event::Press, clBtnFace, NoCalls, 0,
     false, false},
    {"TimedPressCheckedLoopsAndLeavesTimedLoop", From::TimedChecked, true, Event::Press, clGreen,
     Play, LoopForever, true, true},
    {"IdleCheckSetsLoopsOnly", From::Idle, false, Event::Check, clBtnFace, NoCalls, LoopForever,
     false, false},
    {"IdleUncheckMakesNoCall", From::IdleChecked, false, Event::Uncheck, clBtnFace, NoCalls, 0,
     false, false},
    {"LoopingUncheckFlushesOwnChannel", From::Looping, false, Event::Uncheck, clBtnFace, FlushOwn,
     0, false, false},
    {"TimedCheckStaysTimed", From::Timed, true, Event::Check, clRed, NoCalls, LoopForever, true,
     true},
    {"TimedUncheckFlushesAndStopsTimer", From::TimedChecked, true, Event::Uncheck, clBtnFace,
     FlushOwn, 0, false, false},
    {"LoopingQuietSilencesAll", From::Looping, false, Event::Quiet, clBtnFace, QuietCalls,
     LoopForever, false, false},
    {"TimedQuietSilencesAllAndStopsTimer", From::Timed, true, Event::Quiet, clBtnFace, QuietCalls,
     0, false, false},
    {"IdleQuietSilencesAll", From::Idle, false, Event::Quiet, clBtnFace, QuietCalls, 0, false,
     false},
};

std::vector<PlaybackCase> Cases() {
  std::vector<PlaybackCase> cases;
  for (bool locked : {false, true}) {
    for (const PlaybackRow& row : kPlaybackRows) cases.push_back({row, locked});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(States, PlaybackTable, ::testing::ValuesIn(Cases()), [](const auto& each) {
  return std::string(each.param.row.name) + (each.param.locked ? "_Locked" : "");
});

// The channel-sharing pass: slots 0 and 1 on channel 0 with checked boxes,
// box 1 green; slot 3 green on channel 3; the timed slot 4 on channel 0, red
// (its Loops is 0); slot 2 on channel 0 with an unchecked box.
class ChannelSharing : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    for (int i : {0, 1, 2, 4}) Slots[i].Play.Channel = 0;
    ChooseTimed("5");
    SetLoop(0, true);
    SetLoop(1, true);
    SetLoop(3, true);
    W().LoopBox(0)->SetColor(clGreen);
    W().LoopBox(1)->SetColor(clGreen);
    W().LoopBox(3)->SetColor(clGreen);
    W().LoopBox(4)->SetColor(clRed);
    TimedLoopOn = true;
    ClearRecordedMixCalls();
  }

  std::vector<TColor> Colours() {
    std::vector<TColor> c;
    for (int i = 0; i < 8; ++i) c.push_back(W().LoopBox(i)->Color());
    return c;
  }
};

TEST_F(ChannelSharing, PressResetsOtherLoopingBoxesOnTheChannelOnly) {
  const Calls play = PlayCalls(2);
  W().PlayButton(2)->Click();
  EXPECT_EQ(RecordedMixCallTexts(), play) << "the pass itself makes no mixer call";
  EXPECT_EQ(Colours(), (std::vector<TColor>{clBtnFace, clBtnFace, clBtnFace, clGreen, clRed,
                                            clBtnFace, clBtnFace, clBtnFace}));
  EXPECT_TRUE(W().LoopBox(0)->Checked());
  EXPECT_TRUE(TimedLoopOn);
}

TEST_F(ChannelSharing, PassNeverTouchesThePressedSlotsOwnBox) {
  // Slot 1 is green: its press must stop it (flush), not restart it, even
  // though the pass resets slot 0 on the same channel first.
  W().PlayButton(1)->Click();
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{FlushCall(0, NoRemix)}));
  EXPECT_EQ(W().LoopBox(0)->Color(), clBtnFace) << "the pass runs on a press that only stops";
  EXPECT_EQ(W().LoopBox(1)->Color(), clBtnFace);
  EXPECT_EQ(W().LoopBox(4)->Color(), clRed);
}

// Cases B and D let pending messages run after the play and before the flag
// and the colour: what runs then sees the state from before the press.
struct PendingCase {
  const char* name;
  bool checked;  // D when checked, else B (the driven slot is the timed slot)
  TColor after;
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

class PendingMessages : public MainWindowTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingMessages, HandlersRunMeanwhileSeeTheStateBeforeThePress) {
  constexpr uint16_t Probe = 0x0400;
  ChooseTimed(std::to_string(kPlayedSlot + 1));
  if (GetParam().checked) SetLoop(kPlayedSlot, true);
  struct Seen {
    bool ran = false;
    TColor colour = 0;
    bool timedLoopOn = true;
    size_t callsSoFar = 0;
  } seen;
  W().SetMessageHandler(Probe, [&](TMessage&) {
    seen.ran = true;
    seen.colour = W().LoopBox(kPlayedSlot)->Color();
    seen.timedLoopOn = TimedLoopOn;
    seen.callsSoFar = RecordedMixCalls().size();
  });
  ClearRecordedMixCalls();
  // A wave-done notice and the probe wait in the queue when the press comes.
  PostMessage(W().Handle(), WaveDoneMessage, 0, 0);
  PostMessage(W().Handle(), Probe, 0, 0);

  W().PlayButton(kPlayedSlot)->Click();

  ASSERT_TRUE(seen.ran) << "pending messages run inside the press";
  EXPECT_EQ(seen.callsSoFar, 2u) << "after MixPump and MixPlay";
  EXPECT_EQ(seen.colour, clBtnFace);
  EXPECT_FALSE(seen.timedLoopOn);
  EXPECT_FALSE(W().LoopTimer->Running()) << "the wave-done notice found the loop stopped";
  EXPECT_EQ(W().LoopBox(kPlayedSlot)->Color(), GetParam().after);
  EXPECT_EQ(TimedLoopOn, !GetParam().checked);
}

TEST_P(PendingMessages, ASecondPressHandledMeanwhileTakesTheSameCase) {
  constexpr uint16_t SecondPress = 0x0401;
  ChooseTimed(std::to_string(kPlayedSlot + 1));
  if (GetParam().checked) SetLoop(kPlayedSlot, true);
  W().SetMessageHandler(SecondPress, [&](TMessage&) { W().PlayButton(kPlayedSlot)->Click(); });
  ClearRecordedMixCalls();
  PostMessage(W().Handle(), SecondPress, 0, 0);
  const Calls play = PlayCalls(kPlayedSlot);

  W().PlayButton(kPlayedSlot)->Click();

  EXPECT_EQ(RecordedMixCallTexts(), Concat(play, play))
      << "the nested press saw the box not yet coloured and played too";
  EXPECT_EQ(W().LoopBox(kPlayedSlot)->Color(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, PendingMessages,
                         ::testing::Values(PendingCase{"StartTimedLoop", false, clRed},
                                           PendingCase{"StartLooping", true, clGreen}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(MainWindowTest, WithNoTimedSlotAnUncheckedSlotAlwaysPlaysOnce) {
  for (int press = 0; press < 3; ++press) {
    for (int i = 0; i < 8; ++i) {
      const Calls play = PlayCalls(i);
      ClearRecordedMixCalls();
      W().PlayButton(i)->Click();
      EXPECT_EQ(RecordedMixCallTexts(), play) << i;
      EXPECT_EQ(W().LoopBox(i)->Color(), clBtnFace) << i;
    }
  }
}

TEST_F(MainWindowTest, AfterQuietACheckedSlotLoopsAgainAtItsNextPress) {
  SetLoop(5, true);
  W().PlayButton(5)->Click();
  ASSERT_EQ(W().LoopBox(5)->Color(), clGreen);
  W().QuBtn->Click();
  EXPECT_EQ(W().LoopBox(5)->Color(), clBtnFace);
  EXPECT_TRUE(W().LoopBox(5)->Checked());
  const Calls play = PlayCalls(5);
  ClearRecordedMixCalls();
  W().PlayButton(5)->Click();
  EXPECT_EQ(RecordedMixCallTexts(), play);
  EXPECT_EQ(W().LoopBox(5)->Color(), clGreen);
}

}  // namespace

namespace {

// "--" chosen while the timed slot's press lets pending messages run: the
// press then still marks the loop running, with no slot chosen. A notice and
// the tick that follow must not play a slot that does not exist.
TEST_F(MainWindowTest, NoneChosenDuringAStartingPressLeavesNoSlotToReplay) {
  constexpr uint16_t ChooseNone = 0x0403;
  ChooseTimed(std::to_string(kPlayedSlot + 1));
  W().SetMessageHandler(ChooseNone, [&](TMessage&) { ChooseTimed("--"); });
  PostMessage(W().Handle(), ChooseNone, 0, 0);
  W().PlayButton(kPlayedSlot)->Click();
  ASSERT_EQ(TimedSlot, -1);
  ASSERT_TRUE(TimedLoopOn);

  TMessage notice{WaveDoneMessage, 0, 0, 0};
  W().WaveDone(notice);
  ClearRecordedMixCalls();
  W().LoopTimerTimer(W().LoopTimer);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{"MixPump()"});
  EXPECT_FALSE(W().LoopTimer->Running());
}

}  // namespace
