// The mixer settings reaching the session, what replacing the session leaves
// alone, the start-up and shutdown calls of the window, the About box at the
// first activation, and the menu's dialogs and help.
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TApplication.h"
#include "TUserInput.h"

namespace {

enum class Close { Ok, Cancel, Enter, Esc };

// One opening of the dialog: what is done in it, how it is closed and what must follow. A null
// operate leaves the controls as they are.
struct Showing {
  std::function<void(TMixerSet&)> operate;
  Close close;
  std::optional<MixerConfig> record;  // the new session's record; none: no call at all
};

// The showings of a row run one after another on the same window, so each starts from what the one
// before left in the dialog and the session.
struct SettingsRow {
  const char* name;
  std::vector<Showing> showings;
};

void PrintTo(const SettingsRow& c, std::ostream* os) { *os << c.name; }

class SettingsDialog : public MainWindowTest {
 protected:
  // The handler is registered first, because the click opens the dialog and returns once it is
  // closed; that is also why capturing by reference works. Waves may still be loading in the new
  // session afterwards, so tests that look at them call WaitForLoads.
  void ShowSettings(const std::function<void(TMixerSet&)>& operate, Close close) {
    TUserInput::WhenModal([&](TForm& form) {
      EXPECT_EQ(&form, MixerSet);
      if (operate) operate(*MixerSet);
      switch (close) {
        case Close::Ok:
          TUserInput::Click(MixerSet->OkButn);
          break;
        case Close::Cancel:
          TUserInput::Click(MixerSet->CanclBtn);
          break;
        case Close::Enter:
          TUserInput::PressKey(&form, VK_RETURN);
          break;
        case Close::Esc:
          TUserInput::PressKey(&form, VK_ESCAPE);
          break;
      }
    });
    W().MixerCfg->Click();
  }
};

class Settings : public SettingsDialog, public ::testing::WithParamInterface<SettingsRow> {};

TEST_P(Settings, ChoiceReachesTheSession) {
  for (const Showing& showing : GetParam().showings) {
    ClearRecordedMixCalls();
    const MixSessionHandle before = MixSession;
    ShowSettings(showing.operate, showing.close);
    if (showing.record) {
      // Comparing the whole list also demands that there was exactly one such call.
      EXPECT_EQ(RecordedMixCallsNamed("MixConfigureInit"), Calls{ConfigText(*showing.record)});
      EXPECT_NE(MixSession, before);
    } else {
      // Here calls of every kind count, so an OK without a change may not even reload a wave.
      EXPECT_EQ(RecordedMixCallTexts(), Calls{});
      EXPECT_EQ(MixSession, before);
    }
  }
}

// Items 0, 1 and 2 are 11, 22 and 44 kHz.
void Rate(TMixerSet& d, int item) { TUserInput::PickRadioItem(d.PbackRate, item); }

// The expected records carry only what changed. Their second number adds 1 for the channels (third
// number) and 2 for the rate (fourth): stereo alone gives 1, a rate alone 2, both 3. A setting
// that was not changed stays 0.
INSTANTIATE_TEST_SUITE_P(
    Choices, Settings,
    ::testing::Values(
        SettingsRow{"OkUnchangedDoesNothing", {{nullptr, Close::Ok, std::nullopt}}},
        SettingsRow{"Rate22AndStereo",
                    {{[](TMixerSet& d) {
                        Rate(d, 1);
                        d.StereoOn->SetChecked(true);
                      },
                      Close::Ok, MixerConfig{10, 3, 2, 22}}}},
        SettingsRow{"StereoOnly",
                    {{[](TMixerSet& d) { d.StereoOn->SetChecked(true); }, Close::Ok,
                      MixerConfig{10, 1, 2, 0}}}},
        SettingsRow{"Rate44Only",
                    {{[](TMixerSet& d) { Rate(d, 2); }, Close::Ok, MixerConfig{10, 2, 0, 44}}}},
        SettingsRow{"EnterIsOk",
                    {{[](TMixerSet& d) { Rate(d, 1); }, Close::Enter, MixerConfig{10, 2, 0, 22}}}},
        SettingsRow{"EscIsCancel", {{[](TMixerSet& d) { Rate(d, 1); }, Close::Esc, std::nullopt}}},
        SettingsRow{"CancelledChoiceAppliedByALaterOk",
                    {{[](TMixerSet& d) {
                        // Cancel leaves the controls as they were set. The second showing touches
                        // nothing, yet its OK applies 44 kHz and stereo; the third finds them in
                        // force and makes no call.
                        Rate(d, 2);
                        d.StereoOn->SetChecked(true);
                      },
                      Close::Cancel, std::nullopt},
                     {nullptr, Close::Ok, MixerConfig{10, 3, 2, 44}},
                     {nullptr, Close::Ok, std::nullopt}}}),
    [](const auto& each) { return std::string(each.param.name); });

class SessionReplaced : public SettingsDialog {};

TEST_F(SessionReplaced, LoopBoxesAndTheTimedLoopStayAndTheCountdownReplaysInTheNewSession) {
  GiveSlotSound(0, "loop.wav", 500);
  SetLoop(0, true);
  W().Button0->Click();
  GiveSlotSound(1, "timed.wav", 500);
  ChooseTimed("2");
  W().Button1->Click();
  // A notice made by hand stands for the end of the timed pass, so the pause starts without
  // rendering any audio.
  TMessage notice{WaveDoneMessage, 0, 0, 0};
  W().WaveDone(notice);
  ASSERT_TRUE(W().LoopTimer->Running());

  ShowSettings([](TMixerSet& d) { Rate(d, 1); }, Close::Ok);
  // The slots get their waves in the new session from these loads; without the wait, the replay
  // below could meet a slot that has no wave yet.
  WaitForLoads();

  EXPECT_TRUE(W().LoopBox(0)->Checked());
  EXPECT_EQ(W().LoopBox(0)->Color(), clGreen);
  EXPECT_EQ(W().LoopBox(1)->Color(), clRed);
  EXPECT_TRUE(TimedLoopOn);
  EXPECT_EQ(TimedSlot, 1);
  EXPECT_TRUE(W().LoopTimer->Running());
  // Leaves the calls of the session change out, so the one MixPlay counted below is the replay.
  ClearRecordedMixCalls();
  W().LoopTimerTimer(W().LoopTimer);
  ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
  const PlayParams& replay = RecordedMixCalls().back().Play;
  EXPECT_EQ(replay.Session, MixSession);
  // The braces copy the packed fields, because the EXPECT macros take references and a packed
  // field may be misaligned. The handle is compared with the slot's present one, since a handle of
  // the old session would be useless in the new one.
  EXPECT_EQ(MixWaveHandle{replay.Wave}, MixWaveHandle{Slots[1].Play.Wave});
  EXPECT_NE(MixWaveHandle{replay.Wave}, 0u);
  EXPECT_EQ(RecordedMixCalls().back().Result, 0u) << "the new session plays the reloaded wave";
}

TEST_F(SessionReplaced, FilesThatAreGoneAreToldOnceWithTheNewSessionInForce) {
  const std::string a = GiveSlotSound(2, "a.wav", 500);
  GiveSlotSound(4, "b.wav", 500);
  const std::string c = GiveSlotSound(6, "c.wav", 500);
  // The first and third files go and the second stays, so a failed load has a good one after it
  // that still must be done.
  std::remove(a.c_str());
  std::remove(c.c_str());
  const MixSessionHandle old = MixSession;
  std::vector<std::string> messages;
  // The checks run inside the message, at the moment the operator would read it: the session is
  // already the new one and even the empty slots carry it.
  TUserInput::AnswerMessages([&](const std::string& text) {
    messages.push_back(text);
    EXPECT_NE(MixSession, old);
    for (const SoundSlot& s : Slots) EXPECT_EQ(s.Play.Session, MixSession);
    EXPECT_NE(MixWaveHandle{Slots[4].Play.Wave}, 0u) << "all reloads done before the message";
  });
  ShowSettings([](TMixerSet& d) { d.StereoOn->SetChecked(true); }, Close::Ok);
  WaitForLoads();
  // Two files failed, but one message names both.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(a), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(c), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("b.wav"), std::string::npos) << messages[0];
  EXPECT_EQ(Slots[2].WavePath, a) << "the slot keeps its path";
  // Path kept and no wave: the slot remembers its file though it can't play it.
  EXPECT_EQ(MixWaveHandle{Slots[2].Play.Wave}, 0u);
}

// What sounds after the session is replaced, and what the boxes show of it:
// a loop plays on in the new session once its wave has landed, the timed
// loop whose pass the old session took pauses and replays, and a slot whose
// file no longer loads shows idle, with the failure told.
TEST_F(SessionReplaced, WhatWasLoopingSoundsOnAndWhatCannotShowsIdle) {
  enum class Was { Looping, TimedPass };
  struct Row {
    const char* name;
    Was was;
    bool fileGone;
  } rows[] = {
      {"a loop", Was::Looping, false},
      {"a loop whose file is gone", Was::Looping, true},
      {"the timed loop's pass", Was::TimedPass, false},
      {"the timed loop whose file is gone", Was::TimedPass, true},
  };
  // Starts at the rate in force, item 0. Every row has to move to another one, because OK without
  // a change keeps the session and the row would prove nothing.
  int item = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path =
        GiveSlotSound(0, std::string("s") + std::to_string(item) + ".wav", 500);
    if (row.was == Was::Looping) {
      SetLoop(0, true);
    } else {
      ChooseTimed("1");
    }
    W().Button0->Click();
    // Makes sure that the slot really sounds before the session is replaced; otherwise the idle
    // checks below would pass for nothing.
    ASSERT_NE(W().LoopBox(0)->Color(), clBtnFace);
    // Removed only once the sound has started, so it is the reload that fails and not the first
    // load.
    if (row.fileGone) std::remove(path.c_str());
    int told = 0;
    TUserInput::AnswerMessages([&](const std::string&) { ++told; });

    // Each row a new rate: 22, 44, 11, 22 kHz.
    item = (item + 1) % 3;
    ClearRecordedMixCalls();
    ShowSettings([item](TMixerSet& d) { Rate(d, item); }, Close::Ok);
    WaitForLoads();
    Application->ProcessMessages();

    EXPECT_EQ(told, row.fileGone ? 1 : 0);
    const Calls plays = RecordedMixCallsNamed("MixPlay");
    // Both kinds of loop end alike here: no colour, no pause left running and no attempt to play.
    if (row.fileGone) {
      EXPECT_EQ(W().LoopBox(0)->Color(), clBtnFace);
      EXPECT_FALSE(TimedLoopOn);
      EXPECT_FALSE(W().LoopTimer->Running());
      EXPECT_EQ(plays, Calls{});
    } else if (row.was == Was::Looping) {
      EXPECT_EQ(W().LoopBox(0)->Color(), clGreen);
      ASSERT_EQ(plays.size(), 1u) << "the loop plays on";
      // back() is the last call of any kind, so this also relies on nothing being recorded after
      // the play.
      EXPECT_EQ(RecordedMixCalls().back().Play.Session, MixSession);
      EXPECT_NE(MixWaveHandle{RecordedMixCalls().back().Play.Wave}, 0u);
      EXPECT_EQ(RecordedMixCalls().back().Result, 0u);
      EXPECT_EQ(uint16_t{RecordedMixCalls().back().Play.Loops}, LoopForever);
    } else {
      EXPECT_EQ(W().LoopBox(0)->Color(), clRed);
      EXPECT_TRUE(TimedLoopOn);
      EXPECT_EQ(plays, Calls{}) << "the pause comes first";
      ASSERT_TRUE(W().LoopTimer->Running());
      // A full pause follows, as after a pass that ended normally, and the timer's handler then
      // starts the next one.
      EXPECT_EQ(W().LoopTimer->Interval(), LoopDelayMs);
      W().LoopTimerTimer(W().LoopTimer);
      ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
      EXPECT_EQ(RecordedMixCalls().back().Result, 0u) << "the next pass plays in the new session";
    }
    // The handler refers to this row's told, so it has to go before the row ends.
    TUserInput::AnswerMessages(nullptr);
    // The next row needs an empty slot with no loop left over from this one.
    W().ClearAllSlots();
  }
}

// ---------------------------------------------------------------------------

TEST_F(MainWindowTest, StartUpAndShutdownCalls) {
  // SetUp built the window and then the version dialog, as start-up does.
  const std::string s = SessionText();
  // The list is compared in order: the session is configured first, and the later calls name its
  // handle. Nothing may be done in the window before this check, or its calls would be in the list
  // too.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{
                                        ConfigText(MixerConfig{10, 3, 1, 11}),
                                        "MixOpenChannel(" + s + ", 7, 1)",
                                        "MixActivate(" + s + ", 1)",
                                        "MixGetInfo()",
                                    }));
  GiveSlotSound(3, "x.wav", 100);
  // Read before the shutdown, while the slot still holds its wave.
  const std::string w = std::to_string(Slots[3].Play.Wave);
  ClearRecordedMixCalls();
  Jingler->DoDestroy();
  // The wave is freed while its session is still open, and the session is closed last. The seven
  // empty slots cause no call.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{
                                        "MixCloseChannel(" + s + ", 7, 1)",
                                        "MixFreeWave(" + s + ", " + w + ")",
                                        "MixActivate(" + s + ", 0)",
                                        "MixCloseSession(" + s + ")",
                                    }));
  delete Jingler;
  // The global must not keep pointing at the deleted window once the test is over.
  Jingler = nullptr;
}

TEST_F(MainWindowTest, AboutBoxAtTheFirstActivationOnly) {
  // A plain form stands in for the About box, which lives in the program's
  // shell; the window only shows it.
  TForm about;
  about.SetCaption("About");
  // The global now points at a local form, so it is cleared again before the test returns.
  AboutBox = &about;
  int aboutShown = 0;
  ClearRecordedMixCalls();
  TUserInput::WhenModal([&](TForm& form) {
    EXPECT_EQ(&form, &about);
    ++aboutShown;
    // These checks run while the box is open, which is what proves the order: box first, then the
    // record, then the activation.
    EXPECT_FALSE(AboutShown) << "set only once the box is closed";
    EXPECT_EQ(RecordedMixCallTexts(), Calls{}) << "the session is activated after the box";
    form.SetModalResult(mrOk);
  });
  W().Show();  // the window's first activation
  EXPECT_EQ(aboutShown, 1);
  EXPECT_TRUE(AboutShown);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{"MixActivate(" + SessionText() + ", 1)"});

  // A dialog opened and closed, and even a further activation: no About box.
  TUserInput::WhenModal([](TForm& form) {
    EXPECT_EQ(&form, MixerVrs);
    TUserInput::Click(MixerVrs->BitBtn1);
  });
  W().MixerDat->Click();
  // Gives an activation that follows the closed dialog time to arrive before the count is checked.
  TUserInput::Wait(50);
  // Calls the handler directly, so one further activation is certain whatever the window system
  // did.
  W().FormActivate(&W());
  EXPECT_EQ(aboutShown, 1);

  // "About" shows it at any time and leaves the record alone.
  TUserInput::WhenModal([&](TForm& form) {
    EXPECT_EQ(&form, &about);
    ++aboutShown;
    form.SetModalResult(mrOk);
  });
  W().About1->Click();
  EXPECT_EQ(aboutShown, 2);
  EXPECT_TRUE(AboutShown);
  AboutBox = nullptr;
}

TEST_F(MainWindowTest, HelpMenuAsksForTheContents) {
  std::vector<int> asked;
  Application->SetHelpViewer([&](const std::string&, int context, TForm*) {
    asked.push_back(context);
    return true;
  });
  // The focus sits on a control of its own, so a help request taken from the focused control could
  // show up as another context than 0.
  W().LoopBox(2)->SetFocus();
  W().HelpItm->Click();
  // The viewer refers to the local list, so it is removed before the test ends.
  Application->SetHelpViewer(nullptr);
  // Exactly one request, with context 0 for the contents.
  EXPECT_EQ(asked, std::vector<int>{0});
}

}  // namespace
