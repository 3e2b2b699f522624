// The Levels window with the main window, heard through the offline output:
// faders while a slot sounds, Fade, Stop, Fade all and Esc, the timed loop
// they end, the keys the window shares with the main window, the safety
// lock, and the meters' timer that runs only while something shows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "SlotLevels.h"
#include "TApplication.h"
#include "TUserInput.h"

namespace {

constexpr TKey PageUp = 33;
constexpr TKey PageDown = 34;

class LevelsWindowTest : public MainWindowTest {
 public:
  TLevels& L() { return *Levels; }

  std::vector<int16_t> RenderMs(int ms) {
    return Render(SessionRate() * static_cast<size_t>(ms) / 1000);
  }

  static int Peak(const std::vector<int16_t>& out, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t f = from; f < std::min(to, out.size()); ++f)
      peak = std::max(peak, std::abs(int{out[f]}));
    return peak;
  }

  // Slot i sounds, long enough for any test here, as a press plays it; one
  // buffer rendered so that the mixer has published it as sounding.
  void Sounding(int i, bool loop = false) {
    if (Slots[i].Play.Wave == 0)
      GiveSlotSound(i, "s" + std::to_string(i) + ".wav", SessionRate() * 4);
    if (loop) SetLoop(i, true);
    W().PressSlotKey(i);
    Render(BufferFrames());
  }

  void Key(TForm* form, TControl* focus, TKey key) {
    form->Show();
    if (focus) focus->SetFocus();
    TUserInput::KeyDown(form, key);
  }
};

// Every control inside the window, and none over another.
TEST_F(LevelsWindowTest, TheControlsLieSideBySideInsideTheWindow) {
  std::vector<TControl*> controls;
  for (const LevelColumn& c : L().Columns)
    for (TControl* control : std::vector<TControl*>{c.Caption, c.Value, c.Fader, c.Meter,
                                                    c.FadeTime, c.FadeSpin, c.Fade, c.Stop})
      if (control != nullptr) controls.push_back(control);
  controls.push_back(L().Limiter);
  for (size_t a = 0; a < controls.size(); ++a) {
    const TControl* p = controls[a];
    EXPECT_GE(p->Left(), 0) << p->Name();
    EXPECT_GE(p->Top(), 0) << p->Name();
    EXPECT_LE(p->Left() + p->Width(), L().ClientWidth()) << p->Name();
    EXPECT_LE(p->Top() + p->Height(), L().ClientHeight()) << p->Name();
    for (size_t b = a + 1; b < controls.size(); ++b) {
      const TControl* q = controls[b];
      const bool apart = p->Left() + p->Width() <= q->Left() ||
                         q->Left() + q->Width() <= p->Left() ||
                         p->Top() + p->Height() <= q->Top() || q->Top() + q->Height() <= p->Top();
      EXPECT_TRUE(apart) << p->Name() << " over " << q->Name();
    }
  }
}

// The level heard follows the fader, within the ramp, and the window shows it.
TEST_F(LevelsWindowTest, AFaderMovedWhileItsSlotSoundsChangesWhatIsHeard) {
  Sounding(1);
  const int before = Peak(RenderMs(100));
  ASSERT_GT(before, 0);
  Key(&L(), L().Columns[1].Fader, PageDown);
  Key(&L(), L().Columns[1].Fader, PageDown);
  EXPECT_FLOAT_EQ(SlotLevel(1), -12.0f);
  EXPECT_EQ(L().Columns[1].Value->Caption(), "-12.0 dB");
  RenderMs(20);  // the ramp
  const int after = Peak(RenderMs(100));
  EXPECT_NEAR(20.0 * std::log10(static_cast<double>(after) / before), -12.0, 0.1);
  // The master fader is heard the same way, over the slot's level.
  Key(&L(), L().Master().Fader, PageDown);
  RenderMs(20);
  EXPECT_NEAR(20.0 * std::log10(static_cast<double>(Peak(RenderMs(100))) / before), -18.0, 0.1);
}

struct FaderKeyCase {
  const char* name;
  float from;
  TKey key;
  float db;
  const char* shown;
};

void PrintTo(const FaderKeyCase& c, std::ostream* os) { *os << c.name; }

class FaderKeys : public LevelsWindowTest, public ::testing::WithParamInterface<FaderKeyCase> {};

TEST_P(FaderKeys, StepTheSlotsLevel) {
  const FaderKeyCase& c = GetParam();
  SetSlotLevel(4, c.from);
  Key(&L(), L().Columns[4].Fader, c.key);
  EXPECT_EQ(SlotLevel(4), c.db);
  EXPECT_EQ(L().Columns[4].Value->Caption(), c.shown);
  for (int k = 0; k < SlotCount; ++k) {
    if (k != 4) {
      EXPECT_EQ(SlotLevel(k), 0.0f) << "slot " << k + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FaderKeys,
    ::testing::Values(FaderKeyCase{"UpOneDb", 0, VK_UP, 1.0f, "+1.0 dB"},
                      FaderKeyCase{"DownOneDb", 0, VK_DOWN, -1.0f, "-1.0 dB"},
                      FaderKeyCase{"PageUpSixDb", -20, PageUp, -14.0f, "-14.0 dB"},
                      FaderKeyCase{"PageDownSixDb", 0, PageDown, -6.0f, "-6.0 dB"},
                      FaderKeyCase{"TopStays", 12, VK_UP, 12.0f, "+12.0 dB"},
                      FaderKeyCase{"BelowTheRangeIsOff", -58, PageDown, MixLevelOff, "off"},
                      FaderKeyCase{"UpFromOff", MixLevelOff, VK_UP, -60.0f, "-60.0 dB"}),
    [](const auto& each) { return std::string(each.param.name); });

// Levels changed elsewhere (a board, a remote command) show at once, each
// on its own control.
TEST_F(LevelsWindowTest, FollowsLevelsSetElsewhere) {
  struct Row {
    const char* name;
    std::function<void()> set;
    std::function<bool(TLevels&)> shown;
  } rows[] = {
      {"slot level", [] { SetSlotLevel(6, -20.0f); },
       [](TLevels& l) {
         return l.Columns[6].Fader->Position() == -200 &&
                l.Columns[6].Value->Caption() == "-20.0 dB";
       }},
      {"master level", [] { SetMasterLevel(3.5f); },
       [](TLevels& l) { return l.Master().Value->Caption() == "+3.5 dB"; }},
      {"slot fade time", [] { SetSlotFadeMs(6, 4500); },
       [](TLevels& l) { return l.Columns[6].FadeTime->Text() == "4.5 s"; }},
      {"fade all time", [] { SetFadeAllMs(700); },
       [](TLevels& l) { return l.Master().FadeTime->Text() == "0.7 s"; }},
      {"limiter", [] { SetLimiterOn(true); }, [](TLevels& l) { return l.Limiter->Checked(); }},
      {"all back", [] { ResetLevels(); },
       [](TLevels& l) {
         return l.Columns[6].Value->Caption() == "0.0 dB" && !l.Limiter->Checked();
       }},
  };
  for (const Row& row : rows) {
    row.set();
    EXPECT_TRUE(row.shown(L())) << row.name;
  }
  W().SetPlayCaption(6, "Rain");
  EXPECT_EQ(L().Columns[6].Caption->Caption(), "Rain");
  EXPECT_EQ(L().Columns[6].Fader->AccessibleName(), "Slot 7 level: Rain");
}

TEST_F(LevelsWindowTest, FadeTimeSteps) {
  struct Row {
    uint32_t from, up, down;
  } rows[] = {{100, 200, 100},      {2000, 2100, 1900},    {3000, 3500, 2900}, {9500, 10000, 9000},
              {10000, 11000, 9500}, {60000, 60000, 59000}, {150, 250, 100}};
  for (const Row& r : rows) {
    EXPECT_EQ(TLevels::FadeTimeUp(r.from), r.up) << r.from;
    EXPECT_EQ(TLevels::FadeTimeDown(r.from), r.down) << r.from;
  }
  L().Columns[2].FadeSpin->ClickUp();
  EXPECT_EQ(SlotFadeMs(2), DefaultFadeMs + 100);
  L().Master().FadeSpin->ClickDown();
  EXPECT_EQ(FadeAllMs(), DefaultFadeMs - 100);
}

// Slot 3's Fade brings it to silence over its time; the others play on.
TEST_F(LevelsWindowTest, FadeEndsOneSlotOverItsTimeAndStopCutsIt) {
  SetSlotFadeMs(2, 500);
  Sounding(0);
  Sounding(2);
  Slots[2].Play.Channel = 2;
  const int both = Peak(RenderMs(50));
  TUserInput::Click(L().Columns[2].Fade);
  const std::vector<int16_t> fade = RenderMs(600);
  const size_t rate = SessionRate();
  // Slot 1 alone sounds after the fade: half of what both made.
  EXPECT_GT(Peak(fade, 0, rate / 20), both / 2 + 100) << "still fading at the start";
  EXPECT_LE(Peak(fade, rate * 52 / 100), both / 2 + 1) << "silent from 0.5 s on (plus a buffer)";
  EXPECT_FALSE(SlotSounding(2));
  EXPECT_TRUE(SlotSounding(0));
  TUserInput::Click(L().Columns[0].Stop);
  EXPECT_EQ(Peak(RenderMs(100), CutFrames + BufferFrames()), 0) << "Stop cut slot 1";
}

// A fade or stop of a slot that does not sound does nothing.
TEST_F(LevelsWindowTest, FadeOrStopOfASilentSlotDoesNothing) {
  Sounding(0);
  const int before = Peak(RenderMs(50));
  GiveSlotSound(3, "silent.wav", SessionRate());
  TUserInput::Click(L().Columns[3].Fade);
  TUserInput::Click(L().Columns[3].Stop);
  TUserInput::Click(L().Columns[5].Fade);  // no sound at all
  EXPECT_EQ(Peak(RenderMs(200)), before);
}

// A new mixer session leaves a looping slot's box green though it has gone
// quiet: a Fade or Stop there leaves the box as it is, so that its next
// press stops it as before.
TEST_F(LevelsWindowTest, FadeOrStopOfALoopThatWentQuietLeavesItsBox) {
  Sounding(1, true);
  W().ConfigureMixer(22, 1);
  WaitForLoads();
  ASSERT_EQ(W().LoopBox(1)->Color(), clGreen);
  ASSERT_FALSE(SlotSounding(1));
  TUserInput::Click(L().Columns[1].Fade);
  TUserInput::Click(L().Columns[1].Stop);
  EXPECT_EQ(W().LoopBox(1)->Color(), clGreen);
}

struct EndCase {
  const char* name;
  std::function<void(LevelsWindowTest&)> act;
  bool ends;  // the timed loop of slot 3
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TimedLoopEnds : public LevelsWindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TimedLoopEnds, AsQuietEndsIt) {
  GiveSlotSound(2, "timed.wav", SessionRate() * 4);
  ChooseTimed("3");
  Sounding(1, true);
  Sounding(2);
  ASSERT_TRUE(TimedLoopOn);
  ASSERT_EQ(W().LoopBox(2)->Color(), clRed);
  GetParam().act(*this);
  EXPECT_EQ(TimedLoopOn, !GetParam().ends);
  EXPECT_EQ(W().LoopBox(2)->Color() == clRed, !GetParam().ends);
  if (GetParam().ends) {
    EXPECT_EQ(W().LoopTimer->Interval(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Acts, TimedLoopEnds,
    ::testing::Values(
        EndCase{"FadeOfTheTimedSlot",
                [](LevelsWindowTest& f) { TUserInput::Click(f.L().Columns[2].Fade); }, true},
        EndCase{"StopOfTheTimedSlot",
                [](LevelsWindowTest& f) { TUserInput::Click(f.L().Columns[2].Stop); }, true},
        EndCase{"FadeAll", [](LevelsWindowTest& f) { TUserInput::Click(f.L().Master().Fade); },
                true},
        EndCase{"Esc", [](LevelsWindowTest& f) { f.Key(&f.W(), nullptr, VK_ESCAPE); }, true},
        EndCase{"FadeOfAnotherSlot",
                [](LevelsWindowTest& f) { TUserInput::Click(f.L().Columns[1].Fade); }, false},
        EndCase{"FadeOfASilentSlot",
                [](LevelsWindowTest& f) { TUserInput::Click(f.L().Columns[6].Fade); }, false}),
    [](const auto& each) { return std::string(each.param.name); });

// The loop box of a slot a fade ends shows it idle at once, so that the
// next press starts it again.
TEST_F(LevelsWindowTest, AFadedLoopShowsIdleAndPlaysAgainAtItsLevel) {
  Sounding(1, true);
  ASSERT_EQ(W().LoopBox(1)->Color(), clGreen);
  SetSlotFadeMs(1, 100);
  TUserInput::Click(L().Columns[1].Fade);
  EXPECT_EQ(W().LoopBox(1)->Color(), clBtnFace);
  const int full = Peak(RenderMs(50), 0, 20);
  EXPECT_EQ(Peak(RenderMs(200), SessionRate() * 60 / 1000), 0);
  W().PressSlotKey(1);
  RenderMs(20);
  EXPECT_EQ(W().LoopBox(1)->Color(), clGreen);
  EXPECT_GE(Peak(RenderMs(50)), full) << "a new play starts at the slot's level";
}

struct EscCase {
  const char* name;
  bool inLevels;  // else in the main window
  int waitMs;     // between the two presses
  bool quiet;     // the second press is QUIET!
};

void PrintTo(const EscCase& c, std::ostream* os) { *os << c.name; }

class EscKey : public LevelsWindowTest, public ::testing::WithParamInterface<EscCase> {};

TEST_P(EscKey, FadesAllAndASecondEscDuringTheFadeIsQuiet) {
  const EscCase& c = GetParam();
  SetFadeAllMs(300);
  Sounding(0);
  Sounding(3, true);
  TForm* form = c.inLevels ? static_cast<TForm*>(&L()) : &W();
  ClearRecordedMixCalls();
  Key(form, nullptr, VK_ESCAPE);
  EXPECT_EQ(RecordedMixCallsNamed("MixFlushChannel"), Calls{}) << "a fade, not a cut";
  const std::vector<int16_t> fading = RenderMs(100);
  EXPECT_GT(Peak(fading), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
  Key(form, nullptr, VK_ESCAPE);
  EXPECT_EQ(RecordedMixCallsNamed("MixFlushChannel"), c.quiet ? Calls{QuietCall()} : Calls{});
  const std::vector<int16_t> after = RenderMs(100);
  if (c.quiet) {
    EXPECT_EQ(Peak(after, CutFrames + BufferFrames()), 0) << "cut at once";
  }
  // A second fade starts over from where the first had got to.
  EXPECT_EQ(Peak(RenderMs(400), SessionRate() * 250 / 1000), 0) << "everything faded";
}

INSTANTIATE_TEST_SUITE_P(Presses, EscKey,
                         ::testing::Values(EscCase{"MainWindowTwice", false, 0, true},
                                           EscCase{"LevelsWindowTwice", true, 0, true},
                                           EscCase{"AfterTheFadeFadesAgain", false, 400, false}),
                         [](const auto& each) { return std::string(each.param.name); });

// QUIET! ends the "Fade all" too: the next Esc fades what plays since.
TEST_F(LevelsWindowTest, AfterQuietEscFadesAgain) {
  Sounding(0);
  Key(&W(), nullptr, VK_ESCAPE);
  W().PressQuietKey();
  Sounding(1);
  ClearRecordedMixCalls();
  Key(&W(), nullptr, VK_ESCAPE);
  EXPECT_EQ(RecordedMixCallsNamed("MixFlushChannel"), Calls{});
  EXPECT_GT(Peak(RenderMs(100)), 0) << "fading, not cut";
}

TEST_F(LevelsWindowTest, QuietDuringAFadeCutsAtOnce) {
  SetSlotFadeMs(0, 2000);
  Sounding(0);
  TUserInput::Click(L().Columns[0].Fade);
  EXPECT_GT(Peak(RenderMs(100)), 0);
  W().PressQuietKey();
  EXPECT_EQ(Peak(RenderMs(100), CutFrames + BufferFrames()), 0);
}

// Digits and Ctrl do in the Levels window what they do in the main window,
// whatever has the focus there.
TEST_F(LevelsWindowTest, DigitsAndCtrlActAsInTheMainWindow) {
  struct Row {
    TKey key;
    std::function<Calls()> calls;
  } rows[] = {{VK_0 + 3, [] { return PlayCalls(2); }},
              {VK_0 + 8, [] { return PlayCalls(7); }},
              {VK_CONTROL, [] { return Calls{QuietCall()}; }},
              {VK_0 + 9, [] { return Calls{}; }},
              {VK_A, [] { return Calls{}; }}};
  for (TControl* focus :
       std::vector<TControl*>{L().Columns[2].Fader, L().Master().Fade, L().Limiter}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(row.key) + " on " + focus->Name());
      const Calls expected = row.calls();
      ClearRecordedMixCalls();
      Key(&L(), focus, row.key);
      EXPECT_EQ(RecordedMixCallTexts(), expected);
    }
  }
}

// Riding levels is part of playing a show: the lock leaves the window whole.
TEST_F(LevelsWindowTest, WorksUnderTheSafetyLock) {
  W().Safety1Click(nullptr);
  ASSERT_TRUE(W().SafetyLocked());
  EXPECT_TRUE(W().Levels1->Enabled());
  W().Levels1->Click();
  EXPECT_TRUE(L().Visible());
  for (int k = 0; k <= SlotCount; ++k) {
    EXPECT_TRUE(L().Columns[k].Fader->Enabled());
    EXPECT_TRUE(L().Columns[k].Fade->Enabled());
  }
  Sounding(0);
  Key(&L(), L().Columns[0].Fader, PageDown);
  EXPECT_FLOAT_EQ(SlotLevel(0), -6.0f);
  TUserInput::Click(L().Columns[0].Stop);
  EXPECT_EQ(Peak(RenderMs(100), CutFrames + BufferFrames()), 0);
}

// The Levels window takes the focus from the main window without a modal
// run; the session stays active, and what sounds plays on.
TEST_F(LevelsWindowTest, TakingTheFocusLeavesTheShowPlaying) {
  Sounding(0, true);
  W().Levels1->Click();
  ClearRecordedMixCalls();
  W().FormDeactivate(nullptr);
  EXPECT_EQ(RecordedMixCallsNamed("MixActivate"), Calls{});
  EXPECT_GT(Peak(RenderMs(100)), 0);
}

// F1 there opens the window's own topic.
TEST_F(LevelsWindowTest, F1AsksForTheLevelsTopic) {
  std::vector<int> asked;
  Application->SetHelpViewer([&](const std::string&, int context, TForm*) {
    asked.push_back(context);
    return true;
  });
  Key(&L(), L().Columns[0].Fader, VK_F1);
  Application->SetHelpViewer(nullptr);
  EXPECT_EQ(asked, std::vector<int>{21});
}

// The meters' timer runs while something sounds or a meter still shows a
// peak, and stops by itself; while the window is closed it does not run.
TEST_F(LevelsWindowTest, TheMeterTimerRunsOnlyWhileThereIsSomethingToShow) {
  EXPECT_EQ(L().MeterTimer->Interval(), 0u) << "hidden";
  W().Levels1->Click();
  RenderMs(1200);  // unread meters for more than a second: the mixer measures nothing
  Sounding(0);
  EXPECT_NE(L().MeterTimer->Interval(), 0u) << "a play starts it";
  // The mixer measures from the first read on: that read finds nothing yet.
  L().MeterTimerTimer(nullptr);
  EXPECT_NE(L().MeterTimer->Interval(), 0u) << "stopped while slot 1 sounds";
  Render(BufferFrames());
  L().MeterTimerTimer(nullptr);
  EXPECT_GT(L().Columns[0].Meter->Peak(), 0.0f);
  EXPECT_GT(L().Master().Meter->Peak(), 0.0f);
  EXPECT_EQ(L().Columns[1].Meter->Peak(), 0.0f);
  W().PressQuietKey();
  RenderMs(50);
  int ticks = 0;
  while (L().MeterTimer->Interval() != 0 && ticks < 100) {
    Render(BufferFrames());
    L().MeterTimerTimer(nullptr);
    ++ticks;
  }
  EXPECT_EQ(L().MeterTimer->Interval(), 0u);
  EXPECT_GE(ticks, TPeakMeter::HoldFrames) << "the held peak shows for its time";
  EXPECT_LE(ticks, TPeakMeter::HoldFrames + 3);
  L().MeterTimerTimer(nullptr);
  EXPECT_EQ(L().MeterTimer->Interval(), 0u) << "nothing sounds";
  L().Close();
  Sounding(1);
  EXPECT_EQ(L().MeterTimer->Interval(), 0u) << "closed";
}

// Esc still closes a dialog, and neither fades nor silences there.
TEST_F(LevelsWindowTest, EscInADialogClosesItAndLeavesTheSound) {
  Sounding(0, true);
  const int before = Peak(RenderMs(50));
  W().Show();
  int result = -1;
  TUserInput::WhenModal([](TForm& form) { TUserInput::PressKey(&form, VK_ESCAPE); });
  result = EdtBtnForm->ShowModal();
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(Peak(RenderMs(200)), before);
  EXPECT_EQ(W().LoopBox(0)->Color(), clGreen);
}

}  // namespace
