// Modal runs: how they end, what runs before ShowModal returns, and that
// timers and posted messages go on inside them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "QtControlImpl.h"
#include "TApplication.h"
#include "TBitBtn.h"
#include "TButton.h"
#include "TEdit.h"
#include "TOpenDialog.h"
#include "TTimer.h"
#include "ToolkitTesting.h"

namespace {

// A dialog with an edit box, a plain button, an OK and a Cancel button; the
// edit box has the focus when the run starts.
struct Dialog {
  // The handlers write to one log, so a test can compare the order of clicks and closing. OnClose
  // captures `this`, so a Dialog has to stay where it was built; a copy's handler would still
  // write to the first one's log.
  Dialog() {
    form.SetClientSize(220, 80);
    form.SetPosition(TPosition::poScreenCenter);
    edit = new TEdit(&form);
    edit->SetBounds(8, 8, 100, 24);
    plain = new TButton(&form);
    plain->SetBounds(112, 8, 97, 25);
    plain->SetCaption("CLEAR");
    ok = new TBitBtn(&form);
    ok->SetBounds(8, 48, 97, 25);
    ok->SetKind(TBitBtnKind::bkOK);
    cancel = new TBitBtn(&form);
    cancel->SetBounds(112, 48, 97, 25);
    cancel->SetKind(TBitBtnKind::bkCancel);
    form.SetActiveControl(edit);
    plain->OnClick = log.Note("plain");
    ok->OnClick = log.Note("ok");
    cancel->OnClick = log.Note("cancel");
    form.OnClose = [this](TObject*, TCloseAction&) { log.runs.push_back("close"); };
  }
  TForm form;
  // These pointers are for reaching the controls only. Each control is created with the form as
  // its owner, and Dialog deletes none of them.
  TEdit* edit;
  TButton* plain;
  TBitBtn* ok;
  TBitBtn* cancel;
  RunLog log;
};

// sendEvent delivers at once, so the close has been dealt with when this returns, and the event
// can live on the stack.
void CloseWindow(TForm& form) {
  // What the window system sends for the title bar's close box.
  QCloseEvent event;
  QCoreApplication::sendEvent(form.Impl()->widget, &event);
}

// `expectedRuns` ends with "returned", which the test itself adds after ShowModal. Whatever stands
// before it ran inside the call.
struct EndCase {
  const char* name;
  std::function<void(Dialog&)> act;  // inside the run
  int expectedResult;
  std::vector<std::string> expectedRuns;
};

class ModalEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ModalEnd, EndsWithTheResultAndRunsTheCloseHandlerFirst) {
  const EndCase& c = GetParam();
  Dialog d;
  // The step is registered first because ShowModal blocks until the run ends; a step set up after
  // it would come too late to end the run.
  TUserInput::WhenModal([&](TForm&) { c.act(d); });
  const int result = d.form.ShowModal();
  d.log.runs.push_back("returned");
  EXPECT_EQ(result, c.expectedResult);
  EXPECT_EQ(d.log.runs, c.expectedRuns);
  EXPECT_FALSE(d.form.Modal());
  EXPECT_FALSE(d.form.Impl()->widget->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModalEnd,
    ::testing::Values(EndCase{"EnterPressesTheDefaultButton",
                              [](Dialog& d) { TUserInput::PressKey(&d.form, VK_RETURN); },
                              mrOk,
                              {"ok", "close", "returned"}},
                      EndCase{"EscPressesTheCancelButton",
                              [](Dialog& d) { TUserInput::PressKey(&d.form, VK_ESCAPE); },
                              mrCancel,
                              {"cancel", "close", "returned"}},
                      EndCase{"ClickOk",
                              [](Dialog& d) { TUserInput::Click(d.ok); },
                              mrOk,
                              {"ok", "close", "returned"}},
                      EndCase{"ClickCancel",
                              [](Dialog& d) { TUserInput::Click(d.cancel); },
                              mrCancel,
                              {"cancel", "close", "returned"}},
                      EndCase{"CloseBoxGivesCancel",
                              [](Dialog& d) { CloseWindow(d.form); },
                              mrCancel,
                              {"close", "returned"}},
                      EndCase{"CloseFromCodeGivesCancel",
                              [](Dialog& d) { d.form.Close(); },
                              mrCancel,
                              {"close", "returned"}},
                      EndCase{"ResultFromCode",
                              [](Dialog& d) { d.form.SetModalResult(6); },
                              6,
                              {"close", "returned"}},
                      // Enter on a focused plain button presses that button, not the
                      // default one; its click has no result, so the run goes on.
                      EndCase{"EnterOnAFocusedButton",
                              [](Dialog& d) {
                                // Enter logs "plain" and leaves the run going, so the Esc that
                                // follows is needed to end it; without it ShowModal would not
                                // return.
                                d.plain->SetFocus();
                                TUserInput::PressKey(&d.form, VK_RETURN);
                                TUserInput::PressKey(&d.form, VK_ESCAPE);
                              },
                              mrCancel,
                              {"plain", "cancel", "close", "returned"}},
                      // Held shift keys make Enter and Esc ordinary keys.
                      EndCase{"ShiftEnterIsNotTheDefault",
                              [](Dialog& d) {
                                // Neither key may log a button or end the run, so the result is
                                // set from code. Had Shift+Enter pressed OK, "ok" would stand in
                                // the log before "close".
                                TUserInput::PressKey(&d.form, VK_RETURN, ssShift);
                                TUserInput::PressKey(&d.form, VK_ESCAPE, ssCtrl);
                                d.form.SetModalResult(mrCancel);
                              },
                              mrCancel,
                              {"close", "returned"}},
                      // A disabled default button cannot be pressed by Enter.
                      EndCase{"DisabledDefaultButton",
                              [](Dialog& d) {
                                // Enter must leave no trace here: no "ok" in the log and no end to
                                // the run. Esc then closes it through Cancel.
                                d.ok->SetEnabled(false);
                                TUserInput::PressKey(&d.form, VK_RETURN);
                                TUserInput::PressKey(&d.form, VK_ESCAPE);
                              },
                              mrCancel,
                              {"cancel", "close", "returned"}}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(ModalRun, ARefusedCloseKeepsTheRunGoing) {
  Dialog d;
  int queries = 0;
  // The first query compares 1 > 1 and refuses; the second compares 2 > 1 and allows.
  d.form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  TUserInput::WhenModal([&](TForm& f) {
    TUserInput::PressKey(&f, VK_ESCAPE);  // refused
    // The checks are put off so that they look at the form after the refused close has been dealt
    // with. They must also run for the test to finish, since the Enter inside them is what ends
    // the run.
    Later([&] {
      EXPECT_TRUE(f.Modal());
      // Esc pressed Cancel, so a result had been chosen. A refused close has to clear it again, or
      // the run would still carry a reason to end.
      EXPECT_EQ(f.ModalResult(), mrNone);
      TUserInput::PressKey(&f, VK_RETURN);  // allowed
    });
  });
  // The result is that of the second key, Enter; nothing of the refused Cancel is left over.
  EXPECT_EQ(d.form.ShowModal(), mrOk);
  EXPECT_EQ(queries, 2);
  // The close handler runs only for the close that happened.
  EXPECT_EQ(d.log.Count("close"), 1);
}

TEST(ModalRun, ACloseHandlerSayingNoneKeepsTheRunGoing) {
  Dialog d;
  int closes = 0;
  // This replaces the handler Dialog installed, so nothing logs "close" here and `closes` does the
  // counting. Only the first call answers caNone; the second leaves the action as it was given,
  // and the form closes.
  d.form.OnClose = [&](TObject*, TCloseAction& action) {
    if (++closes == 1) action = TCloseAction::caNone;
  };
  TUserInput::WhenModal([&](TForm& f) {
    TUserInput::PressKey(&f, VK_RETURN);
    Later([&] {
      EXPECT_TRUE(f.Modal());
      EXPECT_EQ(f.ModalResult(), mrNone);
      TUserInput::PressKey(&f, VK_ESCAPE);
    });
  });
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  // Unlike a refusal in OnCloseQuery, which comes before OnClose, this one is given by OnClose
  // itself, so the handler has run for both attempts.
  EXPECT_EQ(closes, 2);
}

TEST(ModalRun, TimersTickAndPostedMessagesArriveInside) {
  TForm owner;  // stands for the main window behind the dialog
  auto* timer = new TTimer(&owner);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) { ++ticks; };
  timer->SetInterval(20);
  std::vector<int> messages;
  owner.SetMessageHandler(0x3BD, [&](TMessage& m) { messages.push_back(m.WParam); });

  Dialog d;
  TUserInput::WhenModal([&](TForm& f) {
    // The messages go to the form behind the dialog, not to the dialog: the modal run has to serve
    // the whole program's queue.
    PostMessage(owner.Handle(), 0x3BD, 1, 0);
    PostMessage(owner.Handle(), 0x3BD, 2, 0);
    // At a 20 ms interval 110 ms has room for five ticks. The test asks for three, which leaves
    // slack for a busy machine.
    TUserInput::Wait(110);
    f.SetModalResult(mrOk);
  });
  EXPECT_EQ(d.form.ShowModal(), mrOk);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(messages, (std::vector<int>{1, 2}));
}

TEST(ModalRun, EachShowingStartsWithoutAResultAndRunsOnShowOnce) {
  Dialog d;
  int shows = 0;
  d.form.OnShow = [&](TObject*) {
    ++shows;
    // On the second showing this would find the mrOk of the first if ShowModal did not clear the
    // result before OnShow runs.
    EXPECT_EQ(d.form.ModalResult(), mrNone);
  };
  // Each step serves one showing, in the order registered: the first run ends with mrOk, the
  // second with mrCancel.
  TUserInput::WhenModal([](TForm& f) { f.SetModalResult(mrOk); });
  TUserInput::WhenModal([](TForm& f) { f.SetModalResult(mrCancel); });
  EXPECT_EQ(d.form.ShowModal(), mrOk);
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(shows, 2);
}

TEST(ModalRun, AModalRunInsideAnotherEndsOnlyItself) {
  Dialog outer;
  Dialog inner;
  std::vector<std::string> order;
  // The first step belongs to the outer run and the one registered below to the inner. The inner
  // ShowModal blocks inside the outer step, so Esc reaches the outer form only after the inner run
  // has returned.
  TUserInput::WhenModal([&](TForm&) {
    order.push_back("outer run");
    const int r = inner.form.ShowModal();
    order.push_back("inner returned " + std::to_string(r));
    EXPECT_TRUE(outer.form.Modal());
    TUserInput::PressKey(&outer.form, VK_ESCAPE);
  });
  TUserInput::WhenModal([&](TForm& f) {
    order.push_back("inner run");
    TUserInput::PressKey(&f, VK_RETURN);
  });
  EXPECT_EQ(outer.form.ShowModal(), mrCancel);
  // The 1 is mrOk, from Enter pressing the inner form's OK button.
  EXPECT_EQ(order, (std::vector<std::string>{"outer run", "inner run", "inner returned 1"}));
  // OnShow's focus rule: the form's active control had the focus in the run.
  EXPECT_EQ(inner.log.Count("ok"), 1);
  EXPECT_EQ(outer.log.Count("cancel"), 1);
  // The inner Enter must not reach the outer form's default button.
  EXPECT_EQ(outer.log.Count("ok"), 0);
}

}  // namespace

namespace {

// Which modal runs count as editing the program's data.
struct EditingCase {
  const char* name;
  std::function<void()> run;  // a modal run that the test ends
  bool editing;
};

void PrintTo(const EditingCase& c, std::ostream* os) { *os << c.name; }

class EditingRuns : public ::testing::TestWithParam<EditingCase> {};

// The state can only be read from within the run, as run() blocks. A timer set beforehand fires in
// the modal loop, notes both flags while the window is still up, and then closes it.
TEST_P(EditingRuns, CountWhileTheyRun) {
  bool modal = false, editing = false;
  QTimer::singleShot(30, [&] {
    modal = Application->ModalRunning();
    editing = Application->EditingDialogOpen();
    // Closing the active modal window works alike for a form, a message box and a file dialog, so
    // one test body serves the whole table. Without it run() would not return.
    if (QWidget* window = QApplication::activeModalWidget()) window->close();
  });
  GetParam().run();
  // Checked as well because a run that had not started by then would also give `editing` false,
  // and the rows expecting false would pass for nothing.
  EXPECT_TRUE(modal);
  EXPECT_EQ(editing, GetParam().editing);
  EXPECT_FALSE(Application->EditingDialogOpen()) << "after the run";
}

void FormRun(bool editing) {
  TForm form;
  form.SetClientSize(100, 50);
  // Set before ShowModal, which returns only when the run is over.
  form.SetEditing(editing);
  form.ShowModal();
}

// Being modal is not what counts: a message that only tells something is no editing, while a
// question or a file dialog is, with no flag set by the caller. A form counts only when
// SetEditing(true) was called.
INSTANTIATE_TEST_SUITE_P(
    Table, EditingRuns,
    ::testing::Values(EditingCase{"ShowingForm", [] { FormRun(false); }, false},
                      EditingCase{"EditingForm", [] { FormRun(true); }, true},
                      EditingCase{"MessageBox", [] { Application->ShowMessage("Told"); }, false},
                      EditingCase{"Question",
                                  [] {
                                    Application->Ask("Save?", {"Yes", "No"});
                                  },
                                  true},
                      EditingCase{"FileDialog",
                                  [] {
                                    TOpenDialog dialog(nullptr);
                                    // The answer is ignored; the dialog is there only to be open
                                    // when the timer fires.
                                    dialog.Execute();
                                  },
                                  true}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
