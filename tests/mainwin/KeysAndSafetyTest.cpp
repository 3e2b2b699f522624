// The keyboard shortcuts, the safety lock and closing the window.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "TUserInput.h"

namespace {

// Drives the main window with simulated keys, clicks and close calls, then checks the mixer calls,
// control states, colours and beeps that follow. Shortcuts are tested from a table: a row's keys
// go through TUserInput::KeyDown in order, and the recorded mixer calls must equal the row's
// expected list. The lock tests toggle Safety1 by Click and read the window before and after. The
// lock keeps its state between clicks within a test, so the order of steps matters.
struct Key {
  TKey key;
  TShiftState shift;
  bool repeat = false;  // an automatic repeat of a held key
};

// One row of the shortcut table. expected is a function, not a list, because gtest builds the
// parameters before any fixture exists; the test body calls it once the window is shown.
struct KeyCase {
  const char* name;
  std::vector<Key> keys;
  // The mixer calls the keys cause; slots hold no wave, so nothing sounds.
  std::function<Calls()> expected;
};

// gtest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace; without
// it a failure prints the row as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTableTest : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, KeysPlaySlotsOrSilenceAndGoOnUnchanged) {
  W().Show();
  // The key the window's handler leaves is the one the focused control gets.
  std::vector<TKey> pressed, passedOn;
  const TKeyEvent handler = W().OnKeyDown;
  // The wrapper needs the copy of the old handler, or it would call itself. It records the key
  // after the handler has run: the handler gets it by reference, so a key it set to 0 would show
  // up in passedOn.
  W().OnKeyDown = [&](TObject* sender, TKey& key, TShiftState shift) {
    handler(sender, key, shift);
    passedOn.push_back(key);
  };
  // Built before the record is cleared, so that a mixer call made by this or by Show is not
  // counted as the keys' doing.
  const Calls expected = GetParam().expected();
  ClearRecordedMixCalls();
  for (const Key& k : GetParam().keys) {
    // In HeldDigitPlaysOnce, pressed ends as {50} after three KeyDown calls, so the last
    // comparison also demands that repeats do not reach OnKeyDown.
    if (!k.repeat) pressed.push_back(k.key);  // a held key is one press
    TUserInput::KeyDown(&W(), k.key, k.shift, k.repeat);
  }
  EXPECT_EQ(RecordedMixCallTexts(), expected);
  EXPECT_EQ(passedOn, pressed);
}

// Keys are virtual-key codes, while PlayCalls takes a slot index from 0: code 49, the digit 1,
// expects PlayCalls(0), and code 56 expects PlayCalls(7).
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        // The play buttons are disabled (no caption yet): the key plays anyway.
        KeyCase{"Digit1PlaysSlot1", {{49, 0}}, [] { return PlayCalls(0); }},
        KeyCase{"Digit8PlaysSlot8", {{56, 0}}, [] { return PlayCalls(7); }},
        KeyCase{"ShiftDigit1PlaysSlot1", {{49, ssShift}}, [] { return PlayCalls(0); }},
        KeyCase{"Digit9DoesNothing", {{57, 0}}, NoCalls},
        KeyCase{"Digit0DoesNothing", {{48, 0}}, NoCalls},
        KeyCase{"Keypad1DoesNothing", {{97, 0}}, NoCalls},
        KeyCase{"Keypad8DoesNothing", {{104, 0}}, NoCalls},
        KeyCase{"CtrlSilencesAll", {{VK_CONTROL, ssCtrl}}, QuietCalls},
        KeyCase{"CtrlThen3SilencesThenPlaysSlot3",
                {{VK_CONTROL, ssCtrl}, {51, ssCtrl}},
                [] { return Concat(QuietCalls(), PlayCalls(2)); }},
        KeyCase{"HeldDigitPlaysOnce",
                {{50, 0}, {50, 0, true}, {50, 0, true}},
                [] { return PlayCalls(1); }},
        KeyCase{"LetterDoesNothing", {{VK_A, 0}}, NoCalls}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace

namespace {

// What the safety lock switches, and what it leaves alone.
std::vector<std::pair<std::string, std::function<bool(TJingler&)>>> LockedItems() {
  std::vector<std::pair<std::string, std::function<bool(TJingler&)>>> items = {
      {"Clear1", [](TJingler& w) { return w.Clear1->Enabled(); }},
      {"Exit1", [](TJingler& w) { return w.Exit1->Enabled(); }},
      {"Config1", [](TJingler& w) { return w.Config1->Enabled(); }},
      {"LoopChnl", [](TJingler& w) { return w.LoopChnl->Enabled(); }},
      {"LoopTime", [](TJingler& w) { return w.LoopTime->Enabled(); }},
      {"Secs", [](TJingler& w) { return w.Secs->Enabled(); }},
      {"Tenths", [](TJingler& w) { return w.Tenths->Enabled(); }},
  };
  for (int k = 0; k < 8; ++k) {
    // k is captured by value because the getter outlives the loop. CheckBox0 belongs to slot 1.
    items.push_back(
        {"CheckBox" + std::to_string(k), [k](TJingler& w) { return w.LoopBox(k)->Enabled(); }});
    items.push_back(
        {"EdtBtn" + std::to_string(k), [k](TJingler& w) { return w.EditButton(k)->Enabled(); }});
  }
  return items;
}

// The lock test matches these to saved states by position, so the order must be the same on every
// call. Default1 starts disabled, hence a snapshot and not a plain check for true.
std::vector<std::pair<std::string, std::function<bool(TJingler&)>>> UntouchedItems() {
  std::vector<std::pair<std::string, std::function<bool(TJingler&)>>> items = {
      {"QuBtn", [](TJingler& w) { return w.QuBtn->Enabled(); }},
      {"Form1", [](TJingler& w) { return w.Form1->Enabled(); }},
      {"MixerDat", [](TJingler& w) { return w.MixerDat->Enabled(); }},
      {"Help1", [](TJingler& w) { return w.Help1->Enabled(); }},
      {"About1", [](TJingler& w) { return w.About1->Enabled(); }},
      {"HelpItm", [](TJingler& w) { return w.HelpItm->Enabled(); }},
      {"Default1", [](TJingler& w) { return w.Default1->Enabled(); }},
      {"Safety1", [](TJingler& w) { return w.Safety1->Enabled(); }},
  };
  for (int k = 0; k < 8; ++k) {
    items.push_back(
        {"Button" + std::to_string(k), [k](TJingler& w) { return w.PlayButton(k)->Enabled(); }});
  }
  return items;
}

TEST_F(MainWindowTest, SafetyLockSwitchesItsItemsAndLeavesTheRest) {
  // Gives the play buttons both states, one enabled and seven disabled; with all eight disabled, a
  // lock that wrongly disabled them would go unseen.
  W().PlayButton(4)->SetEnabled(true);  // a slot with a caption
  std::vector<bool> untouchedBefore;
  for (auto& [name, enabled] : UntouchedItems()) untouchedBefore.push_back(enabled(W()));

  for (bool locked : {true, false, true, false}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    W().Safety1->Click();
    EXPECT_EQ(W().Safety1->Checked(), locked);
    for (auto& [name, enabled] : LockedItems()) EXPECT_EQ(enabled(W()), !locked) << name;
    size_t n = 0;
    for (auto& [name, enabled] : UntouchedItems()) {
      EXPECT_EQ(enabled(W()), untouchedBefore[n++]) << name;
    }
    // The window itself says so too, not only its caption.
    EXPECT_EQ(W().StatusBand->Visible(), locked);
    EXPECT_EQ(W().StatusBand->Caption(), locked ? "LOCKED" : "");
  }
}

TEST_F(MainWindowTest, UnderTheLockPlayingAndQuietStillWorkAndColour) {
  W().Show();
  // The loop and the timed slot are chosen before the lock, which disables the controls that show
  // them.
  SetLoop(0, true);
  ChooseTimed("2");
  W().Safety1->Click();
  ASSERT_FALSE(W().LoopBox(0)->Enabled());

  // The steps build on each other: digit 2 expects box0 still green from the step before, and the
  // play button starts from the silence Ctrl left.
  struct Step {
    const char* what;
    std::function<void()> act;
    TColor box0, box1;
  } steps[] = {
      {"digit 1 starts the loop", [&] { TUserInput::KeyDown(&W(), 49); }, clGreen, clBtnFace},
      {"digit 2 starts the timed loop", [&] { TUserInput::KeyDown(&W(), 50); }, clGreen, clRed},
      {"Ctrl silences", [&] { TUserInput::KeyDown(&W(), VK_CONTROL, ssCtrl); }, clBtnFace,
       clBtnFace},
      {"the play button starts the loop", [&] { W().Button0->Click(); }, clGreen, clBtnFace},
      {"QUIET! silences", [&] { W().QuBtn->Click(); }, clBtnFace, clBtnFace},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(W().LoopBox(0)->Color(), step.box0);
    EXPECT_EQ(W().LoopBox(1)->Color(), step.box1);
  }
  EXPECT_TRUE(W().LoopBox(0)->Checked()) << "QUIET! keeps the check marks";
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileLockedAndAllowedOtherwise) {
  W().Show();
  W().Safety1->Click();
  EXPECT_EQ(W().Caption(), "Jingler - locked");
  const int beeps = TUserInput::Beeps();
  W().Close();
  EXPECT_TRUE(W().Visible()) << "the lock keeps the window open";
  EXPECT_EQ(TUserInput::Beeps(), beeps + 1) << "a refused close beeps";
  EXPECT_EQ(W().NoteShown(), "Locked: Form > Safety unlocks closing")
      << "and says so in the window, for a muted desktop";
  // Starts as true, so that the false below can only come from the handler.
  bool canClose = true;
  W().FormCloseQuery(&W(), canClose);
  EXPECT_FALSE(canClose);
  EXPECT_EQ(TUserInput::Beeps(), beeps + 2);

  W().Safety1->Click();
  EXPECT_EQ(W().Caption(), "Jingler") << "unlocked, the caption is as it was";
  // canClose is still false from the refused query, so the handler has to set it to true itself to
  // pass.
  W().FormCloseQuery(&W(), canClose);
  EXPECT_TRUE(canClose);
  W().Exit1->Click();
  EXPECT_FALSE(W().Visible()) << "Exit closes the window";
  EXPECT_EQ(TUserInput::Beeps(), beeps + 2) << "an allowed close is silent";
}

}  // namespace
