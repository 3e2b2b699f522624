// Key codes and key preview.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "KeyMap.h"
#include "QtControlImpl.h"
#include "TButton.h"
#include "TComboBox.h"
#include "TEdit.h"
#include "ToolkitTesting.h"

namespace {

// Sends key presses to shown forms and checks which key number and shift state reach OnKeyDown,
// and what the focused control still gets afterwards. The fixture's form handler writes each key
// into a shared list and, when told to swallow, zeroes it. Tests that put their own handler on the
// form leave that list empty and keep an order log instead. The digit-row cases need no form: they
// hand ready-made Qt events straight to the key translation. The last two tests build their own
// forms, since they need key preview off or two forms at once.
struct Seen {
  TKey key;
  TShiftState shift;
  bool operator==(const Seen& o) const { return key == o.key && shift == o.shift; }
};

// A form with key preview and an edit box that has the focus.
struct PreviewFixture : ::testing::Test {
  PreviewFixture() : form(ShownForm()) {
    edit = new TEdit(form.get());
    edit->SetBounds(8, 8, 100, 24);
    edit->SetAutoSelect(false);
    form->SetKeyPreview(true);
    form->OnKeyDown = [this](TObject*, TKey& key, TShiftState shift) {
      // Recorded before the key can be zeroed, so the list holds the number that arrived even when
      // the key is swallowed.
      seen.push_back({key, shift});
      // The key comes by reference, so writing 0 here reaches the caller and keeps the key from
      // the edit box.
      if (swallow) key = 0;
    };
    edit->SetFocus();
  }
  std::unique_ptr<TForm> form;
  TEdit* edit;
  std::vector<Seen> seen;
  bool swallow = false;
};

// The first pair goes into PressKey, the second is what the handler must see. They differ for the
// shift keys: VK_SHIFT is pressed with shift state 0 but must arrive as 16 with ssShift.
struct KeyCase {
  const char* name;
  TKey pressed;
  TShiftState shift;
  // Given as a plain number even where the pressed key is a VK_ constant, so a wrong constant
  // fails too: VK_F1 must arrive as 112.
  TKey expected;
  TShiftState expectedShift;
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and a second Test base would be ambiguous.
class KeyCodes : public PreviewFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodes, ArriveAsTheVirtualKeyNumbers) {
  const KeyCase& c = GetParam();
  TUserInput::PressKey(form.get(), c.pressed, c.shift);
  // Stops the test before seen[0] is read from an empty list. Exactly one entry also means that a
  // shift state passed with the key, as in ShiftDigit1, adds no key down of its own.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].key, c.expected);
  EXPECT_EQ(seen[0].shift, c.expectedShift);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodes,
    // A shift key's own press already counts it as held, as the platform
    // reports it.
    ::testing::Values(
        KeyCase{"Digit1", 49, 0, 49, 0}, KeyCase{"Digit8", 56, 0, 56, 0},
        KeyCase{"Digit0", 48, 0, 48, 0},
        // The physical key counts, whatever Shift makes of it.
        KeyCase{"ShiftDigit1", 49, ssShift, 49, ssShift},
        KeyCase{"ShiftDigit8", 56, ssShift, 56, ssShift},
        KeyCase{"CtrlDigit3", 51, ssCtrl, 51, ssCtrl}, KeyCase{"Keypad1", 97, 0, 97, 0},
        KeyCase{"Keypad8", 104, 0, 104, 0}, KeyCase{"Keypad0", 96, 0, 96, 0},
        KeyCase{"Ctrl", VK_CONTROL, 0, 17, ssCtrl}, KeyCase{"Shift", VK_SHIFT, 0, 16, ssShift},
        KeyCase{"Alt", VK_MENU, 0, 18, ssAlt}, KeyCase{"F1", VK_F1, 0, 112, 0},
        KeyCase{"ShiftF1", VK_F1, ssShift, 112, ssShift}, KeyCase{"LetterA", 65, 0, 65, 0},
        KeyCase{"LetterZ", 90, ssShift, 90, ssShift}, KeyCase{"Space", VK_SPACE, 0, 32, 0},
        KeyCase{"Left", VK_LEFT, 0, 37, 0}, KeyCase{"Delete", VK_DELETE, 0, 46, 0}),
    [](const auto& each) { return std::string(each.param.name); });

struct NativeCase {
  const char* name;
  int qtKey;
  // In the digit-row cases the code is the digit plus 9, with 19 for zero: code 12 expects 51, the
  // digit 3. Zero stands for a platform that gives no code.
  quint32 scanCode;
  Qt::KeyboardModifiers modifiers;
  TKey expected;
};

class PhysicalDigits : public ::testing::TestWithParam<NativeCase> {};

// What other layouts deliver for the main keyboard's digit row: the key
// code (the physical key) decides, not the symbol.
TEST_P(PhysicalDigits, ComeFromTheKeyNotTheSymbol) {
  const NativeCase& c = GetParam();
  // The native virtual key and native modifiers stay 0, leaving only the Qt key, the scan code and
  // the modifiers to decide. AzertyTwo carries Key_Eacute with code 11 and must give 50.
  QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers, c.scanCode, 0, 0, QString());
  EXPECT_EQ(tk::KeyFromEvent(event), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PhysicalDigits,
    ::testing::Values(
        // French AZERTY: the digit row gives & é " ' ( - è _ ç à unshifted.
        NativeCase{"AzertyOne", Qt::Key_Ampersand, 10, Qt::NoModifier, 49},
        NativeCase{"AzertyTwo", Qt::Key_Eacute, 11, Qt::NoModifier, 50},
        NativeCase{"AzertyEight", Qt::Key_Underscore, 17, Qt::NoModifier, 56},
        NativeCase{"AzertyZero", Qt::Key_Agrave, 19, Qt::NoModifier, 48},
        // German: Shift+3 gives the section sign.
        NativeCase{"GermanShiftThree", Qt::Key_section, 12, Qt::ShiftModifier, 51},
        // Keypad digits keep their own codes even with a digit-row code near.
        NativeCase{"Keypad7", Qt::Key_7, 79, Qt::KeypadModifier, 103},
        // Without a key code (a platform that gives none): the US symbols.
        NativeCase{"NoCodeExclam", Qt::Key_Exclam, 0, Qt::ShiftModifier, 49},
        NativeCase{"NoCodeParenRight", Qt::Key_ParenRight, 0, Qt::ShiftModifier, 48},
        NativeCase{"NoCodeDigit", Qt::Key_5, 0, Qt::NoModifier, 53},
        NativeCase{"UnknownKey", Qt::Key_unknown, 0, Qt::NoModifier, 0}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(PreviewFixture, TheFormSeesTheKeyFirstThenTheFocusedControl) {
  std::vector<std::string> order;
  // Replaces the fixture's handler. The edit's text is read at the moment of the call, so an empty
  // text after "form:" proves that the edit box had not yet handled the key.
  form->OnKeyDown = [&](TObject*, TKey&, TShiftState) { order.push_back("form:" + edit->Text()); };
  edit->OnChange = [&](TObject*) { order.push_back("edit:" + edit->Text()); };
  TUserInput::PressKey(form.get(), 50);
  EXPECT_EQ(order, (std::vector<std::string>{"form:", "edit:2"}));
}

TEST_F(PreviewFixture, AKeySetToZeroGoesNoFurther) {
  swallow = true;
  TUserInput::Type(edit, "12");
  // Both keys were seen, so the empty edit box comes from the zeroed keys and not from keys that
  // were lost on the way.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(edit->Text(), "");
}

// A held key is one press for the form; the focused field still takes each
// repeat as typing.
TEST_F(PreviewFixture, AHeldKeyIsOnePressForTheFormAndRepeatsInTheField) {
  struct Held {
    TKey key;
    TShiftState seenShift;  // a shift key's press counts it as held
  };
  for (const Held& h : {Held{51, 0}, Held{VK_CONTROL, ssCtrl}}) {
    SCOPED_TRACE(h.key);
    seen.clear();
    edit->SetText("");
    TUserInput::KeyDown(form.get(), h.key);
    TUserInput::KeyDown(form.get(), h.key, 0, true);
    TUserInput::KeyDown(form.get(), h.key, 0, true);
    EXPECT_EQ(seen, (std::vector<Seen>{{h.key, h.seenShift}}));
  }
  EXPECT_EQ(edit->Text(), "");  // Ctrl types nothing
  edit->SetText("");
  TUserInput::KeyDown(form.get(), 51);
  TUserInput::KeyDown(form.get(), 51, 0, true);
  TUserInput::KeyDown(form.get(), 51, 0, true);
  EXPECT_EQ(edit->Text(), "333");
}

// An X server's repeat comes as a release and a press at one time; when
// the platform misses the pair (a busy machine), its press still counts as
// a repeat. Presses at other times are presses, and so are presses from a
// platform that gives no times.
TEST_F(PreviewFixture, ARepeatPairThePlatformMissedIsStillARepeat) {
  const tk::NativeKey k = tk::NativeKeyFor(51, 0);
  auto send = [&](QEvent::Type type, quint64 at) {
    QKeyEvent event(type, k.qtKey, k.modifiers, k.scanCode, 0, 0, k.text);
    event.setTimestamp(at);
    QCoreApplication::sendEvent(edit->Impl()->widget, &event);
  };
  struct Step {
    QEvent::Type type;
    quint64 at;
  };
  const std::vector<std::pair<std::vector<Step>, size_t>> cases = {
      {{{QEvent::KeyPress, 1000},
        {QEvent::KeyRelease, 1250},
        {QEvent::KeyPress, 1250},
        {QEvent::KeyRelease, 1283},
        {QEvent::KeyPress, 1283},
        {QEvent::KeyRelease, 1300}},
       1},
      {{{QEvent::KeyPress, 2000}, {QEvent::KeyRelease, 2080}, {QEvent::KeyPress, 2200}}, 2},
      {{{QEvent::KeyPress, 0}, {QEvent::KeyRelease, 0}, {QEvent::KeyPress, 0}}, 2},
  };
  for (const auto& [steps, presses] : cases) {
    seen.clear();
    edit->SetText("");
    for (const Step& step : steps) send(step.type, step.at);
    EXPECT_EQ(seen.size(), presses) << "first press at " << steps.front().at;
    EXPECT_EQ(edit->Text().size(),
              std::count_if(steps.begin(), steps.end(),
                            [](const Step& s) { return s.type == QEvent::KeyPress; }))
        << "the field takes every press";
  }
}

TEST_F(PreviewFixture, AComboBoxWithTheFocusGetsTheKeyAfterTheForm) {
  auto* combo = new TComboBox(form.get());
  combo->SetBounds(8, 40, 41, 24);
  combo->SetItems({"1", "2", "--"});
  combo->SetText("");
  std::vector<std::string> order;
  form->OnKeyDown = [&](TObject*, TKey& key, TShiftState) {
    order.push_back("form:" + std::to_string(key) + ":" + combo->Text());
  };
  combo->OnChange = [&](TObject*) { order.push_back("combo:" + combo->Text()); };
  // "3" is not among the items, so the new text can only come from typing, not from picking an
  // entry.
  TUserInput::Type(combo, "3");
  EXPECT_EQ(order, (std::vector<std::string>{"form:51:", "combo:3"}));
}

TEST_F(PreviewFixture, AnOpenComboListSendsKeysToTheFormFirstButKeepsEnter) {
  auto* combo = new TComboBox(form.get());
  combo->SetBounds(8, 40, 41, 24);
  combo->SetItems({"1", "2", "--"});
  auto* ok = new TButton(form.get());
  ok->SetBounds(8, 70, 60, 25);
  ok->SetDefault(true);
  RunLog log;
  ok->OnClick = log.Note("default button");
  combo->OnChange = [&](TObject*) { log.runs.push_back("combo " + combo->Text()); };
  combo->SetFocus();
  // Opened through the Qt widget and not by a key, so the list of seen keys holds just the two
  // presses below.
  static_cast<QComboBox*>(combo->Impl()->widget)->showPopup();
  // Without an open list the two keys would test something else, so the test stops here.
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);

  // Moves the highlight from "1" to "2", which is why Enter then logs "combo 2".
  TUserInput::PressKey(form.get(), VK_DOWN);
  TUserInput::PressKey(form.get(), VK_RETURN);  // picks the item under the highlight

  EXPECT_EQ(seen, (std::vector<Seen>{{VK_DOWN, 0}, {VK_RETURN, 0}}));
  // The missing "default button" entry is the point: Enter was used up by the list, although the
  // form has a default button and saw the key first.
  EXPECT_EQ(log.runs, (std::vector<std::string>{"combo 2"}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(PreviewFixture, WithTheFocusOnAButtonTheFormStillSeesIt) {
  auto* button = new TButton(form.get());
  button->SetBounds(8, 70, 60, 25);
  button->SetFocus();
  TUserInput::PressKey(form.get(), VK_CONTROL);
  EXPECT_EQ(seen, (std::vector<Seen>{{17, ssCtrl}}));
}

// Builds its own form because the fixture switches key preview on. The typed "5" must still reach
// the edit box.
TEST(KeyPreviewOff, TheFormsHandlerDoesNotRun) {
  auto form = ShownForm();
  auto* edit = new TEdit(form.get());
  edit->SetAutoSelect(false);
  int runs = 0;
  form->OnKeyDown = [&](TObject*, TKey&, TShiftState) { ++runs; };
  TUserInput::Type(edit, "5");
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(edit->Text(), "5");
}

TEST(KeyPreviewOther, KeysOfOneFormDoNotReachAnother) {
  auto first = ShownForm();
  auto second = ShownForm();
  // Both forms have preview on and a counting handler, so a key that went to the wrong form would
  // show up in its count.
  first->SetKeyPreview(true);
  second->SetKeyPreview(true);
  int firstRuns = 0, secondRuns = 0;
  first->OnKeyDown = [&](TObject*, TKey&, TShiftState) { ++firstRuns; };
  second->OnKeyDown = [&](TObject*, TKey&, TShiftState) { ++secondRuns; };
  TUserInput::PressKey(second.get(), 49);
  EXPECT_EQ(firstRuns, 0);
  EXPECT_EQ(secondRuns, 1);
}

}  // namespace
