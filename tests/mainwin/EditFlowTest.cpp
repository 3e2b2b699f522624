// Editing a slot through its edit button, and clearing all slots: what the
// slot, its play button and the mixer end up with. The editor is driven
// inside its modal run; files are real waves the tests write.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace {

// The editor shows this for a slot without a caption, and gives back an empty caption when it is
// left as it is.
const std::string Spaces12(12, ' ');

// WithSound rows start from a wave on channel 1 with flags 3. Both differ from the defaults of a
// fresh slot, so a row can tell kept settings from reset ones.
enum class Before { Fresh, WithSound };
enum class PathAfter { Unchanged, New, Empty };
// Kept compares with the handle from before the edit, New needs a handle that is neither zero nor
// the old one, and Zero means that the slot has no wave left.
enum class WaveAfter { Kept, New, Zero };

// One edit and the state it must leave behind. The caption, channel and flags are given outright,
// while path and wave are told relative to the slot before the edit.
struct EditRow {
  const char* name;
  int slot;
  Before before;
  // Runs inside the editor's modal run; `newFile` is a wave file's path.
  std::function<void(TEdtBtnForm&, const std::string& newFile)> operate;
  bool ok;  // else Cancel
  // Afterwards:
  std::string caption;
  bool enabled;
  PathAfter path;
  WaveAfter wave;
  int16_t channel;
  uint32_t flags;
};

// GoogleTest finds this by argument lookup and prints the row's name; without it a failure would
// show the raw bytes of the row.
void PrintTo(const EditRow& c, std::ostream* os) { *os << c.name; }

class Editing : public MainWindowTest {};

class EditFlow : public Editing, public ::testing::WithParamInterface<EditRow> {};

// Runs the change handler by hand after setting the text, so that the form has taken in the
// channel before the editor is closed.
void SetChannel(TEdtBtnForm& e, const std::string& text) {
  e.ChnlSet->SetText(text);
  e.ChnlSetChange(e.ChnlSet);
}

// Sets the slot up, copies everything that must survive, runs the editor once and waits for the
// load. Only then are the slot, its button and the recorded mixer calls compared with the row.
TEST_P(EditFlow, AppliesTheEditorsResult) {
  const EditRow& row = GetParam();
  const int i = row.slot;
  std::string oldPath;
  if (row.before == Before::WithSound) {
    oldPath = GiveSlotSound(i, "old.wav", 500);
    Slots[i].Play.Channel = 1;
    Slots[i].Play.Flags = PlayClearQueue | PlayLruChannel;  // 3
  }
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string newFile = WriteTestWave("ding.wav", wave);
  // A copy taken after the set-up and before the edit. The old wave handle in it is needed later
  // to name the wave that must have been freed.
  const PlayParams before = Slots[i].Play;
  std::vector<SoundSlot> others(Slots.begin(), Slots.end());
  std::vector<std::string> otherCaptions;
  for (int j = 0; j < 8; ++j) otherCaptions.push_back(W().PlayButton(j)->Caption());
  // Drops the calls made by the set-up, so that the lists compared below hold only what the edit
  // itself caused.
  ClearRecordedMixCalls();

  EditSlot(
      i, [&](TEdtBtnForm& e) { row.operate(e, newFile); }, row.ok);
  // The load goes on after the editor has closed, so the new handle can be checked only once it
  // has ended.
  WaitForLoads();

  const SoundSlot& slot = Slots[i];
  EXPECT_EQ(W().PlayButton(i)->Caption(), row.caption);
  EXPECT_EQ(W().PlayButton(i)->Enabled(), row.enabled);
  switch (row.path) {
    case PathAfter::Unchanged:
      EXPECT_EQ(slot.WavePath, oldPath);
      break;
    case PathAfter::New:
      EXPECT_EQ(slot.WavePath, newFile);
      break;
    case PathAfter::Empty:
      EXPECT_EQ(slot.WavePath, "");
      break;
  }
  Calls opens, frees;
  switch (row.wave) {
    case WaveAfter::Kept:
      EXPECT_EQ(MixWaveHandle{slot.Play.Wave}, MixWaveHandle{before.Wave});
      break;
    case WaveAfter::New:
      EXPECT_NE(MixWaveHandle{slot.Play.Wave}, 0u);
      // A new handle alone would not show that the wave was replaced; it must also differ from the
      // one the slot had.
      EXPECT_NE(MixWaveHandle{slot.Play.Wave}, MixWaveHandle{before.Wave});
      opens = {"MixBeginLoad(" + SessionText() + ", \"" + newFile + "\", 1)"};
      break;
    case WaveAfter::Zero:
      EXPECT_EQ(MixWaveHandle{slot.Play.Wave}, 0u);
      break;
  }
  // One free is expected whenever the path changes, whatever the old handle was. A fresh slot
  // given a file therefore still expects a MixFreeWave call, naming its old handle.
  if (row.path != PathAfter::Unchanged) {
    frees = {"MixFreeWave(" + SessionText() + ", " + std::to_string(before.Wave) + ")"};
  }
  EXPECT_EQ(RecordedMixCallsNamed("MixBeginLoad"), opens) << "loaded once, or not at all";
  EXPECT_EQ(RecordedMixCallsNamed("MixOpenWave"), Calls{}) << "never on the UI thread";
  EXPECT_EQ(RecordedMixCallsNamed("MixFreeWave"), frees);
  EXPECT_EQ(RecordedMixCallsNamed("MixPlay"), Calls{}) << "an edit plays nothing";
  EXPECT_EQ(slot.Play.Channel, row.channel);
  EXPECT_EQ(uint32_t{slot.Play.Flags}, row.flags);
  // An edit never touches these.
  EXPECT_EQ(slot.Play.Size, before.Size);
  EXPECT_EQ(slot.Play.Session, before.Session);
  EXPECT_EQ(slot.Play.NotifyWnd, before.NotifyWnd);
  EXPECT_EQ(slot.Play.Loops, before.Loops);
  // Each edit button reaches only its own slot.
  for (int j = 0; j < 8; ++j) {
    // The edited slot is skipped, and the other seven must match the copies taken before the edit.
    if (j == i) continue;
    EXPECT_EQ(Slots[j].WavePath, others[j].WavePath) << j;
    EXPECT_EQ(PlayText(Slots[j].Play), PlayText(others[j].Play)) << j;
    EXPECT_EQ(W().PlayButton(j)->Caption(), otherCaptions[j]) << j;
  }
}

void LeaveFormAsItIs(TEdtBtnForm&, const std::string&) {}

// The flags can be worked out from the rows. 3 is PlayClearQueue and PlayLruChannel together;
// checking HiPriOn turns 3 into 7, so that box adds 4. The default 5 shows QueueOn and LRChanl
// unchecked, which makes it 4 plus PlayClearQueue: QueueOn is unchecked while the clear bit is
// set.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditFlow,
    ::testing::Values(
        EditRow{"FreshSlotShowsDefaultsAndCancelChangesNothing", 6, Before::Fresh,
                [](TEdtBtnForm& e, const std::string&) {
                  EXPECT_EQ(e.FilePth->Caption(), "");
                  EXPECT_EQ(e.BtnCapt->Text(), Spaces12);
                  // A fresh slot's channel is its own index, here 6.
                  EXPECT_EQ(e.ChnlSet->Text(), "6");
                  EXPECT_FALSE(e.QueueOn->Checked());
                  EXPECT_TRUE(e.HiPriOn->Checked());
                  EXPECT_FALSE(e.LRChanl->Checked());
                },
                false, "", false, PathAfter::Unchanged, WaveAfter::Kept, 6, 5},
        EditRow{"FreshSlotOkWithoutChangeStaysEmpty", 6, Before::Fresh, LeaveFormAsItIs, true, "",
                false, PathAfter::Unchanged, WaveAfter::Kept, 6, 5},
        EditRow{"NewFileLoadsOnceAndEnablesTheButton", 7, Before::Fresh,
                [](TEdtBtnForm& e, const std::string& f) { ChooseWaveFile(e, f); }, true, "ding",
                true, PathAfter::New, WaveAfter::New, 7, 5},
        EditRow{"CaptionOnlyReloadsNothing", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string&) { e.BtnCapt->SetText("Fanfare"); }, true,
                "Fanfare", true, PathAfter::Unchanged, WaveAfter::Kept, 1, 3},
        EditRow{"TwelveSpacesEmptyTheCaptionAndKeepTheWave", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string&) { e.BtnCapt->SetText(Spaces12); }, true, "",
                false, PathAfter::Unchanged, WaveAfter::Kept, 1, 3},
        EditRow{"ChannelAndOptions", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string&) {
                  SetChannel(e, "3");
                  // The slot starts with flags 3, so the added priority bit gives the expected 7.
                  e.HiPriOn->SetChecked(true);
                },
                true, "old.wav", true, PathAfter::Unchanged, WaveAfter::Kept, 3, 7},
        EditRow{"ClearThenOkGivesBackTheSlotsOwnChannel", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string&) { ClearConfirmed(e); }, true, "", false,
                PathAfter::Empty, WaveAfter::Zero, 6, 5},
        EditRow{"CancelAfterChangingEverything", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string& f) {
                  // Each setting is moved away from what the slot holds, LRChanl by unchecking it
                  // since flags 3 had it on. Anything applied in spite of Cancel would show as a
                  // difference.
                  ChooseWaveFile(e, f);
                  e.BtnCapt->SetText("Other");
                  SetChannel(e, "4");
                  e.QueueOn->SetChecked(true);
                  e.LRChanl->SetChecked(false);
                },
                false, "old.wav", true, PathAfter::Unchanged, WaveAfter::Kept, 1, 3},
        EditRow{"NewFileForASlotWithSound", 6, Before::WithSound,
                [](TEdtBtnForm& e, const std::string& f) { ChooseWaveFile(e, f); }, true, "ding",
                true, PathAfter::New, WaveAfter::New, 1, 3}),
    [](const auto& each) { return std::string(each.param.name); });

// A failed load is reported after the edit, not instead of it: the slot keeps the path, caption
// and enabled button, and only its wave handle stays zero.
TEST_F(Editing, AFileThatIsNoWaveIsToldOnceAfterTheEditIsApplied) {
  const std::string bad = WriteNotAWave("list.wav");
  std::vector<std::string> messages;
  // The handler checks the slot while the message is being given, since checks made after the wait
  // could not tell whether the edit came first.
  TUserInput::AnswerMessages([&](const std::string& text) {
    messages.push_back(text);
    // The edit is in force when the operator is told.
    EXPECT_EQ(Slots[4].WavePath, bad);
    EXPECT_EQ(MixWaveHandle{Slots[4].Play.Wave}, 0u);
    EXPECT_EQ(W().PlayButton(4)->Caption(), "list");
  });
  EditSlot(
      4, [&](TEdtBtnForm& e) { ChooseWaveFile(e, bad); }, true);
  // Must stand before WaitForLoads, which is where the load's end and its message are handled.
  EXPECT_EQ(messages.size(), 0u) << "told once the load has ended, not before";
  WaitForLoads();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(bad), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("could not be loaded"), std::string::npos) << messages[0];
  // The reason is the one loading the file on the spot gives.
  EXPECT_EQ(MixOpenWave(MixSession, bad.c_str(), 0, OpenFromFile), 0u);
  EXPECT_NE(messages[0].find(MixLastOpenError()), std::string::npos) << messages[0];
  EXPECT_TRUE(W().PlayButton(4)->Enabled()) << "the slot keeps its caption and button";
  EXPECT_EQ(RecordedMixCallsNamed("MixBeginLoad").size(), 1u);
}

TEST_F(Editing, AGoodFileRaisesNoMessage) {
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string good = WriteTestWave("fine.wav", wave);
  int messages = 0;
  TUserInput::AnswerMessages([&](const std::string&) { ++messages; });
  EditSlot(
      4, [&](TEdtBtnForm& e) { ChooseWaveFile(e, good); }, true);
  WaitForLoads();
  EXPECT_EQ(messages, 0);
  EXPECT_NE(MixWaveHandle{Slots[4].Play.Wave}, 0u);
}

TEST_F(Editing, ALongPathReachesTheMixerWhole) {
  TestWave wave;
  wave.Rate = SessionRate();
  // The file name alone is 144 characters, 140 letters and the extension, with the directory still
  // to come before it. A path cut short on its way would differ from the one compared below.
  const std::string path = WriteTestWave(std::string(140, 'L') + ".wav", wave);
  EditSlot(
      2, [&](TEdtBtnForm& e) { ChooseWaveFile(e, path); }, true);
  WaitForLoads();
  EXPECT_EQ(Slots[2].WavePath, path);
  EXPECT_EQ(WaveFileName, path);
  ASSERT_FALSE(RecordedMixCallsNamed("MixBeginLoad").empty());
  EXPECT_EQ(RecordedMixCallsNamed("MixBeginLoad").back(),
            "MixBeginLoad(" + SessionText() + ", \"" + path + "\", 1)");
  EXPECT_NE(MixWaveHandle{Slots[2].Play.Wave}, 0u);
}

// Fixes the order in which an edit is applied: the button's caption changes, waiting messages are
// handled, and only then does the slot get its path, wave and channel. Handlers that run in
// between must still find the old slot whole.
TEST_F(Editing, PendingMessagesRunAfterTheCaptionAndBeforeTheWave) {
  constexpr uint16_t Probe = 0x0402;
  const std::string old = GiveSlotSound(3, "old.wav", 500);
  const MixWaveHandle oldWave = Slots[3].Play.Wave;
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string newFile = WriteTestWave("ding.wav", wave);
  // Starts with values the checks below do not accept, so a field left unfilled cannot pass for a
  // right one.
  struct {
    bool ran = false;
    std::string caption, path;
    MixWaveHandle wave = 0;
    int16_t channel = -1;
  } seen;
  // Only records what it sees. The comparing is done after the edit, where the ran flag also shows
  // up a handler that was not called.
  W().SetMessageHandler(Probe, [&](TMessage&) {
    seen.ran = true;
    seen.caption = W().PlayButton(3)->Caption();
    seen.path = Slots[3].WavePath;
    seen.wave = Slots[3].Play.Wave;
    seen.channel = Slots[3].Play.Channel;
  });
  EditSlot(
      3,
      [&](TEdtBtnForm& e) {
        ChooseWaveFile(e, newFile);
        SetChannel(e, "5");
        // Waiting when the editor closes, as a timer tick or a wave-done
        // notice may be.
        PostMessage(W().Handle(), Probe, 0, 0);
      },
      true);
  ASSERT_TRUE(seen.ran);
  EXPECT_EQ(seen.caption, "ding") << "the new caption is shown first";
  EXPECT_EQ(seen.path, old) << "the slot is still as before";
  EXPECT_EQ(seen.wave, oldWave);
  // Still the slot's own channel 3, although the editor has already been given 5.
  EXPECT_EQ(seen.channel, 3);
  EXPECT_EQ(Slots[3].Play.Channel, 5);
  EXPECT_EQ(Slots[3].WavePath, newFile);
}

// A looping slot edited: the loop box keeps its check and colour; a new
// channel applies to stopping, a new wave is not started.
TEST_F(Editing, ALoopingSlotGivenANewChannelFlushesTheNewOneWhenUnchecked) {
  // The loop is started before the edit, so the channel changes while the wave sounds.
  GiveSlotSound(2, "loop.wav", 500);
  SetLoop(2, true);
  W().Button2->Click();
  ASSERT_EQ(W().LoopBox(2)->Color(), clGreen);
  EditSlot(
      2,
      [](TEdtBtnForm& e) {
        EXPECT_FALSE(e.QueueOn->Enabled()) << "options fixed while the slot loops";
        SetChannel(e, "5");
      },
      true);
  EXPECT_TRUE(W().LoopBox(2)->Checked());
  EXPECT_EQ(W().LoopBox(2)->Color(), clGreen);
  EXPECT_EQ(Slots[2].Play.Loops, LoopForever);
  ClearRecordedMixCalls();
  SetLoop(2, false);
  // The flush names channel 5, the slot's channel when the box is unchecked, and it is the only
  // call made.
  EXPECT_EQ(RecordedMixCallTexts(), (Calls{FlushCall(5, NoRemix)}));
}

// The new file cuts the loop's sound: the box shows idle, and the next press
// starts the loop with the new wave.
TEST_F(Editing, ALoopingSlotGivenANewFileDoesNotStartIt) {
  GiveSlotSound(2, "loop.wav", 500);
  SetLoop(2, true);
  W().Button2->Click();
  TestWave wave;
  wave.Rate = SessionRate();
  const std::string newFile = WriteTestWave("ding.wav", wave);
  ClearRecordedMixCalls();
  EditSlot(
      2, [&](TEdtBtnForm& e) { ChooseWaveFile(e, newFile); }, true);
  EXPECT_EQ(RecordedMixCallsNamed("MixPlay"), Calls{});
  // The old sound ends without a flush, so the box must go idle by the edit itself and not as the
  // result of a stop.
  EXPECT_EQ(RecordedMixCallsNamed("MixFlushChannel"), Calls{});
  EXPECT_EQ(Slots[2].WavePath, newFile);
  // Check and colour are separate: the check keeps the wish to loop, while the colour tells
  // whether the loop sounds now.
  EXPECT_TRUE(W().LoopBox(2)->Checked());
  EXPECT_EQ(W().LoopBox(2)->Color(), clBtnFace);
  WaitForLoads();
  // Asked again after the load, since its end is the other moment at which a start could slip in.
  EXPECT_EQ(RecordedMixCallsNamed("MixPlay"), Calls{});
  W().PressSlotKey(2);
  EXPECT_EQ(W().LoopBox(2)->Color(), clGreen);
  ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
  // A result of 0 is the mixer's success, so this shows that the wave was accepted and not just
  // that a call was made.
  EXPECT_EQ(RecordedMixCalls().back().Result, 0u) << "the new wave loops";
}

// The timed slot given a new file while its pass sounds: the pass is cut,
// and the loop goes on with the new wave after its pause. Cleared, it ends.
TEST_F(Editing, TheTimedSlotGivenANewFileOrClearedShowsWhatSounds) {
  // The same start for both edits: with a new file the timed loop stays on and red, and with a
  // cleared slot it ends, its timer with it.
  for (const bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "cleared" : "a new file");
    GiveSlotSound(2, "timed.wav", 500);
    // The choice counts slots from one, so "3" is the slot with index 2.
    ChooseTimed("3");
    W().Button2->Click();
    ASSERT_EQ(W().LoopBox(2)->Color(), clRed);
    TestWave wave;
    wave.Rate = SessionRate();
    const std::string newFile = WriteTestWave("next.wav", wave);
    if (cleared) {
      EditSlot(2, ClearConfirmed);
    } else {
      EditSlot(
          2, [&](TEdtBtnForm& e) { ChooseWaveFile(e, newFile); }, true);
    }
    WaitForLoads();
    EXPECT_EQ(W().LoopBox(2)->Color(), cleared ? clBtnFace : clRed);
    EXPECT_EQ(TimedLoopOn, !cleared);
    EXPECT_EQ(W().LoopTimer->Running(), !cleared) << "the cut pass is followed by its pause";
    if (!cleared) {
      ClearRecordedMixCalls();
      // Calls the timer's handler directly, so the next pass starts without waiting for the pause
      // to run out.
      W().LoopTimerTimer(W().LoopTimer);
      ASSERT_EQ(RecordedMixCallsNamed("MixPlay").size(), 1u);
      EXPECT_EQ(RecordedMixCalls().back().Result, 0u) << "the next pass plays the new wave";
    }
    // Lets go of the timed slot, so the second round does not start with the choice left by the
    // first.
    ChooseTimed("--");
  }
}

// ---------------------------------------------------------------------------
// Clearing all slots.

class ClearAll : public MainWindowTest {
 protected:
  // Slot 0 looping, slot 1 the timed slot with its loop running and a pause
  // of 12.5 s, slot 5 edited to channel 6 and flags 3.
  void Fill() {
    // Brings the window as far from its start state as the tests need: a plain loop, a timed loop
    // in its pause and a slot with settings of its own.
    GiveSlotSound(0, "loop.wav", 500);
    SetLoop(0, true);
    W().Button0->Click();
    GiveSlotSound(1, "timed.wav", 500);
    ChooseTimed("2");
    // The time starts at 00.1, so twelve clicks on the seconds and four on the tenths give 12.5.
    for (int k = 0; k < 12; ++k) W().Secs->ClickUp();
    for (int k = 0; k < 4; ++k) W().Tenths->ClickUp();
    ASSERT_EQ(W().LoopTime->Text(), "12.5");
    W().Button1->Click();
    TMessage notice{WaveDoneMessage, 0, 0, 0};
    // Hands the window the notice of a finished wave, which puts the timed loop into its pause and
    // starts LoopTimer without waiting for the sound to end.
    W().WaveDone(notice);  // pausing
    GiveSlotSound(5, "other.wav", 500);
    // Not the slot's own channel 5, so a clear that forgot the channel would be noticed.
    Slots[5].Play.Channel = 6;
    Slots[5].Play.Flags = 3;
    ASSERT_TRUE(W().LoopTimer->Running());
  }

  // The answer is set up before the click, because Clear1 opens the confirmation as a modal form
  // and does not return until that is closed. BitBtn1 confirms and BitBtn2 cancels.
  void Clear(bool ok) {
    TUserInput::WhenModal([ok](TForm& form) {
      EXPECT_EQ(&form, ConfClear);
      TUserInput::Click(ok ? ConfClear->BitBtn1 : ConfClear->BitBtn2);
    });
    W().Clear1->Click();
  }

  // Compares the slots, their buttons and loop boxes, and the timed loop's controls with the
  // variables behind them, since either side could be reset without the other.
  void ExpectStartState() {
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE("slot " + std::to_string(i));
      EXPECT_EQ(Slots[i].WavePath, "");
      // Every slot goes back to its own index as channel and to flags 5, with no loops, window or
      // wave.
      EXPECT_EQ(PlayText(Slots[i].Play),
                PlayText(PlayParams{18, MixSession, static_cast<int16_t>(i), 0, 0, 5, 0}));
      EXPECT_EQ(W().PlayButton(i)->Caption(), "");
      EXPECT_FALSE(W().PlayButton(i)->Enabled());
      EXPECT_FALSE(W().LoopBox(i)->Checked());
      EXPECT_EQ(W().LoopBox(i)->Color(), clBtnFace);
    }
    EXPECT_EQ(W().LoopChnl->Text(), "--");
    EXPECT_EQ(TimedSlot, -1);
    EXPECT_EQ(LoopChnlText, "--");
    EXPECT_EQ(W().LoopTime->Text(), "00.1");
    // The shown 00.1 seconds, held in milliseconds.
    EXPECT_EQ(LoopDelayMs, 100);
    EXPECT_FALSE(TimedLoopOn);
    EXPECT_FALSE(W().LoopTimer->Running());
  }

  // The order counts: the quiet call comes first, then one free for each handle in slot order,
  // zero handles included.
  Calls ExpectedCalls(const std::vector<MixWaveHandle>& waves) {
    Calls c{QuietCall()};
    for (MixWaveHandle w : waves) {
      c.push_back("MixFreeWave(" + SessionText() + ", " + std::to_string(w) + ")");
    }
    return c;
  }

  // Copies the handles in slot order. It has to be called before the clear, which sets them to
  // zero.
  std::vector<MixWaveHandle> Waves() {
    std::vector<MixWaveHandle> w;
    for (const SoundSlot& s : Slots) w.push_back(MixWaveHandle{s.Play.Wave});
    return w;
  }
};

TEST_F(ClearAll, CancelChangesNothingAndSilencesNothing) {
  Fill();
  const std::vector<MixWaveHandle> waves = Waves();
  ClearRecordedMixCalls();
  Clear(false);
  EXPECT_EQ(RecordedMixCallTexts(), Calls{});
  EXPECT_EQ(Waves(), waves);
  EXPECT_EQ(W().LoopBox(0)->Color(), clGreen);
  // The timed slot's box is red during the pause too, when no wave of it sounds.
  EXPECT_EQ(W().LoopBox(1)->Color(), clRed);
  EXPECT_TRUE(W().LoopTimer->Running());
  EXPECT_EQ(W().LoopTime->Text(), "12.5");
  EXPECT_EQ(W().Button5->Caption(), "other.wav");
}

TEST_F(ClearAll, ConfirmedSilencesAndReturnsEverythingToTheStartState) {
  Fill();
  // Taken while the slots still hold their waves, to name the frees expected after the clear.
  const std::vector<MixWaveHandle> waves = Waves();
  const MixSessionHandle session = MixSession;
  ClearRecordedMixCalls();
  Clear(true);
  EXPECT_EQ(RecordedMixCallTexts(), ExpectedCalls(waves))
      << "QUIET! first, then every slot's wave freed; the unchecks make no call";
  EXPECT_EQ(MixSession, session) << "the session and its settings stay";
  ExpectStartState();

  // The former timed slot can be chosen again.
  ChooseTimed("2");
  EXPECT_EQ(TimedSlot, 1);
  // The clear had reset the window to be notified; choosing the slot sets it again, and without it
  // the end of a pass would not reach the main window.
  EXPECT_EQ(Slots[1].Play.NotifyWnd, MainWnd);
}

TEST_F(ClearAll, TwiceInARowLeavesTheSameState) {
  Fill();
  Clear(true);
  ClearRecordedMixCalls();
  Clear(true);
  // The second clear finds no waves but makes the same calls, so eight frees of handle 0 are
  // expected.
  EXPECT_EQ(RecordedMixCallTexts(), ExpectedCalls(std::vector<MixWaveHandle>(8, 0)));
  ExpectStartState();
}

TEST_F(ClearAll, AClearedSlotsEditorShowsTheDefaults) {
  Fill();
  Clear(true);
  TUserInput::WhenModal([](TForm&) {
    EXPECT_EQ(EdtBtnForm->FilePth->Caption(), "");
    EXPECT_EQ(EdtBtnForm->BtnCapt->Text(), Spaces12);
    // Slot 5 had been moved to channel 6 by Fill, so "5" shows that the editor reads the cleared
    // slot and not earlier settings.
    EXPECT_EQ(EdtBtnForm->ChnlSet->Text(), "5");
    EXPECT_FALSE(EdtBtnForm->QueueOn->Checked());
    EXPECT_TRUE(EdtBtnForm->HiPriOn->Checked());
    EXPECT_FALSE(EdtBtnForm->LRChanl->Checked());
    // Closes the editor, as the click on EdtBtn5 below returns only when its modal run ends.
    TUserInput::Click(EdtBtnForm->CanclBtn);
  });
  W().EdtBtn5->Click();
}

}  // namespace
