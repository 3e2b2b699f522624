// The panic key: when a Ctrl runs Application->OnPanic, in which windows,
// and that the keys Ctrl combines with keep working where there is text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "QtControlImpl.h"
#include "TApplication.h"
#include "TButton.h"
#include "TEdit.h"
#include "TOpenDialog.h"
#include "ToolkitState.h"
#include "ToolkitTesting.h"

namespace {

// Drives the Ctrl panic key through simulated key and mouse events and checks how often
// Application->OnPanic has run. A table test replays a sequence of acts on a form with or without
// an edit field and compares the running count after each act, so it pins down when a panic
// happens as well as whether it does. Further tests cover Ctrl with no OnPanic set, Qt's message
// box and file dialog, and a modal form. PanicFixture holds the counter and has to exist before
// the first key is sent.
enum class Act { Down, Up, RepeatDown, RepeatUp, OtherDown, OtherUp, Click };

enum class Field { None, Writable, ReadOnly };

struct PanicCase {
  const char* name;
  Field field;
  bool mainForm;
  std::vector<Act> acts;
  // Running totals with one entry per act: {0, 1} for a press and a release means that the release
  // caused the panic, {1, 1} that the press did.
  std::vector<int> panicsAfterEach;  // OnPanic runs so far, after each act
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for the
// parameter.
void PrintTo(const PanicCase& c, std::ostream* os) { *os << c.name; }

struct PanicFixture {
  PanicFixture() {
    Application->OnPanic = [this] { ++panics; };
  }
  // OnPanic captures this, so it must be cleared before the counter goes away. Clearing it also
  // lets CtrlIsAnOrdinaryKey start without a handler.
  ~PanicFixture() {
    Application->OnPanic = nullptr;
    tk::ToolkitState::Get().mainForm = savedMain;
  }
  int panics = 0;
  // Read while the fixture is constructed, so a test must create the fixture before it changes
  // mainForm.
  TForm* savedMain = tk::ToolkitState::Get().mainForm;
};

class PanicKey : public ::testing::TestWithParam<PanicCase> {};

TEST_P(PanicKey, RunsAtThePressOrAtALoneRelease) {
  const PanicCase& c = GetParam();
  PanicFixture fixture;
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetBounds(8, 40, 80, 25);
  // The focused control decides the case: the button stands for a form without text entry, and the
  // edit replaces it when the case asks for a field.
  TControl* focus = button;
  if (c.field != Field::None) {
    auto* edit = new TEdit(form.get());
    edit->SetBounds(8, 8, 100, 24);
    edit->SetReadOnly(c.field == Field::ReadOnly);
    focus = edit;
  }
  if (c.mainForm) tk::ToolkitState::Get().mainForm = form.get();
  focus->SetFocus();
  int previewCtrl = 0;
  form->SetKeyPreview(true);
  // Counts the Ctrl presses that reach the form's own handler; the comparison adds 1 for Ctrl and
  // 0 for other keys.
  form->OnKeyDown = [&](TObject*, TKey& key, TShiftState) { previewCtrl += key == VK_CONTROL; };

  std::vector<int> seen;
  for (Act act : c.acts) {
    switch (act) {
      case Act::Down:
        TUserInput::KeyDown(form.get(), VK_CONTROL, ssCtrl);
        break;
      case Act::Up:
        TUserInput::KeyUp(form.get(), VK_CONTROL);
        break;
      case Act::RepeatDown:
        TUserInput::KeyDown(form.get(), VK_CONTROL, ssCtrl, true);
        break;
      case Act::RepeatUp:
        // A repeat's release still carries ssCtrl because the key is physically held, unlike the
        // final release in Act::Up.
        TUserInput::KeyUp(form.get(), VK_CONTROL, ssCtrl, true);
        break;
      case Act::OtherDown:
        TUserInput::KeyDown(form.get(), VK_A, ssCtrl);
        break;
      case Act::OtherUp:
        TUserInput::KeyUp(form.get(), VK_A, ssCtrl);
        break;
      case Act::Click:
        TUserInput::Click(button);
        break;
    }
    seen.push_back(fixture.panics);
  }
  EXPECT_EQ(seen, c.panicsAfterEach);
  // Where the panic took the press, the form's own key handling did not see
  // it: one Ctrl never acts twice.
  const bool atPress = c.mainForm || c.field != Field::Writable;
  // A writable field outside the main form defers the panic to the release, so nothing is claimed
  // there about what the preview saw.
  if (atPress) {
    EXPECT_EQ(previewCtrl, 0);
  }
}

using A = Act;
// In a writable field a panic needs a press and a release with nothing between them but repeats.
// Two taps give 0, 1, 1, 2, while an A or a click in between keeps the count at 0, and so does a
// release without a press.
INSTANTIATE_TEST_SUITE_P(
    Table, PanicKey,
    ::testing::Values(
        PanicCase{"NoFieldActsAtThePress", Field::None, false, {A::Down, A::Up}, {1, 1}},
        PanicCase{"ReadOnlyFieldActsAtThePress", Field::ReadOnly, false, {A::Down, A::Up}, {1, 1}},
        PanicCase{
            "MainFormActsAtThePressDespiteAField", Field::Writable, true, {A::Down, A::Up}, {1, 1}},
        PanicCase{"HeldCtrlIsOnePanic",
                  Field::None,
                  false,
                  {A::Down, A::RepeatUp, A::RepeatDown, A::RepeatUp, A::RepeatDown, A::Up},
                  {1, 1, 1, 1, 1, 1}},
        PanicCase{"FieldActsAtTheRelease", Field::Writable, false, {A::Down, A::Up}, {0, 1}},
        PanicCase{"FieldHeldCtrlActsOnceAtTheEnd",
                  Field::Writable,
                  false,
                  {A::Down, A::RepeatUp, A::RepeatDown, A::Up},
                  {0, 0, 0, 1}},
        PanicCase{"FieldCtrlAIsNoPanic",
                  Field::Writable,
                  false,
                  {A::Down, A::OtherDown, A::OtherUp, A::Up},
                  {0, 0, 0, 0}},
        PanicCase{"FieldCtrlClickIsNoPanic",
                  Field::Writable,
                  false,
                  {A::Down, A::Click, A::Up},
                  {0, 0, 0}},
        PanicCase{"FieldReleaseAloneIsNoPanic", Field::Writable, false, {A::Up}, {0}},
        PanicCase{"FieldTwoTapsAreTwoPanics",
                  Field::Writable,
                  false,
                  {A::Down, A::Up, A::Down, A::Up},
                  {0, 1, 1, 2}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(PanicKeyUnset, CtrlIsAnOrdinaryKey) {
  auto form = ShownForm();
  form->SetKeyPreview(true);
  std::vector<TKey> seen;
  form->OnKeyDown = [&](TObject*, TKey& key, TShiftState) { seen.push_back(key); };
  TUserInput::PressKey(form.get(), VK_CONTROL);
  EXPECT_EQ(seen, std::vector<TKey>{VK_CONTROL});
}

// Sends a Qt key event straight to the widget, since platform dialogs are not TForms. sendEvent
// returns after delivery, so the panic count can be read at once.
void SendCtrl(QWidget* target, QEvent::Type type) {
  QKeyEvent event(type, Qt::Key_Control,
                  type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier, 37, 0, 0);
  QCoreApplication::sendEvent(target, &event);
}

// A Ctrl tap on whatever modal window is up, then closes it.
void TapCtrlThenClose(int* panicsSeen, PanicFixture* fixture) {
  // The timer is armed before the blocking dialog call and fires inside that dialog's event loop.
  // The lambda copies the two pointers, so what they point to must outlive the modal run.
  QTimer::singleShot(50, [=] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    SendCtrl(target, QEvent::KeyPress);
    SendCtrl(target, QEvent::KeyRelease);
    *panicsSeen = fixture->panics;
    // Ends the modal run, so that the blocked call in the test returns.
    window->close();
  });
}

// One fixture serves both dialogs, so the count goes from 1 to 2. The initial -1 shows up if the
// tap never ran.
TEST(PanicKeyPlatformDialogs, ActUnderAMessageBoxAndAFileDialog) {
  PanicFixture fixture;
  int panicsSeen = -1;
  TapCtrlThenClose(&panicsSeen, &fixture);
  Application->ShowMessage("A message");
  EXPECT_EQ(panicsSeen, 1) << "message box";

  auto form = ShownForm();
  TOpenDialog dialog(form.get());
  TapCtrlThenClose(&panicsSeen, &fixture);
  dialog.Execute();
  EXPECT_EQ(panicsSeen, 2) << "file dialog, at the release: it has a name field";
}

TEST(PanicKeyModalForm, ActsUnderAModalRun) {
  PanicFixture fixture;
  TForm dialog;
  dialog.SetClientSize(120, 60);
  int panicsSeen = -1;
  // Registered first because ShowModal blocks until the handler sets a modal result. Only a press
  // is sent: with no field on the form, that alone must panic.
  TUserInput::WhenModal([&](TForm& f) {
    TUserInput::KeyDown(&f, VK_CONTROL, ssCtrl);
    panicsSeen = fixture.panics;
    f.SetModalResult(mrCancel);
  });
  dialog.ShowModal();
  EXPECT_EQ(panicsSeen, 1);
}

}  // namespace
