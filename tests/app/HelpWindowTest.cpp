// The help viewer: which requests it accepts, what it shows, and the way
// back to the contents.
#include "HelpWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "Events.h"
#include "FormWidget.h"
#include "TForm.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace {

// Drives a real HelpWindow with small help files written to the test folder. ShowTopic is called
// with a path, a context and an owner form, and the tests then read the window's state: the topic
// shown, whether Back is enabled, and the parent widget. Later tests run a modal dialog meanwhile,
// when the help window has to move to the dialog and keep its keys from the owner. Most of them
// use this file, whose topics are 0, 5 and 9, so that 2, 3 and 4 can serve as missing ones.
const char* const SmallFile =
    "@@ topic 0 Contents\n"
    "- [[5|Timed loop]]\n"
    "- [[9|Queue]]\n"
    "@@ topic 5 The timed loop\n"
    "See [[9|Queue]]. [[0|Contents]]\n"
    "@@ topic 9 Queue\n"
    "Waits its turn. [[0|Contents]]\n";

// The temporary stream is closed at the end of its statement, so the file is complete when the
// path is returned. Binary mode writes the text unchanged, and a file of the same name is
// overwritten.
std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = TestDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Shown(const HelpWindow& help) { return help.Browser()->toPlainText().toStdString(); }

struct Request {
  const char* name;
  const char* file;  // nullptr: no file at that path
  int context;
  bool shown;
};

class HelpRequest : public testing::TestWithParam<Request> {};

// A refused request must not even create the window: Window() stays null and CurrentContext()
// stays -1.
TEST_P(HelpRequest, ShowsTheTopicOrReportsFalseAndShowsNothing) {
  const Request& r = GetParam();
  const std::string path = r.file ? WriteFile(std::string(r.name) + ".hlp", r.file)
                                  : TestDir() + "/missing.hlp";
  HelpWindow help;
  EXPECT_EQ(help.ShowTopic(path, r.context, nullptr), r.shown);
  if (r.shown) {
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    EXPECT_EQ(help.CurrentContext(), r.context);
  } else {
    EXPECT_EQ(help.Window(), nullptr);
    EXPECT_EQ(help.CurrentContext(), -1);
  }
}

// NoSuchTopic requests 2 from a file that has 0, 5 and 9. MalformedFile requests a topic that is
// there, but the link to the missing 7 makes the whole file refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpRequest,
    testing::Values(Request{"Contents", SmallFile, 0, true}, Request{"Topic", SmallFile, 9, true},
                    Request{"NoSuchTopic", SmallFile, 2, false},
                    Request{"MissingFile", nullptr, 0, false},
                    Request{"MalformedFile", "@@ topic 0 A\n[[7|nowhere]]\n", 0, false},
                    Request{"NotAHelpFile", "RIFF\x24\x08WAVEfmt ", 0, false}),
    [](const testing::TestParamInfo<Request>& each) { return each.param.name; });

// Tries both kinds of failure on an open window: a topic missing from a good file, then a missing
// file. Topic 5 must survive both.
TEST(HelpWindow, AFailedRequestLeavesTheTopicShown) {
  const std::string path = WriteFile("small.hlp", SmallFile);
  HelpWindow help;
  ASSERT_TRUE(help.ShowTopic(path, 5, nullptr));
  EXPECT_FALSE(help.ShowTopic(path, 3, nullptr));
  EXPECT_FALSE(help.ShowTopic(TestDir() + "/missing.hlp", 0, nullptr));
  EXPECT_EQ(help.CurrentContext(), 5);
  EXPECT_NE(Shown(help).find("The timed loop"), std::string::npos) << Shown(help);
}

TEST(HelpWindow, ContentsIsOneClickAwayAndBackRetracesTheWay) {
  const std::string path = WriteFile("small.hlp", SmallFile);
  HelpWindow help;
  ASSERT_TRUE(help.ShowTopic(path, 5, nullptr));
  // The topic that opened the window is the start of the way, not a step on it, so there is
  // nothing to go back to.
  EXPECT_FALSE(help.BackButton()->isEnabled());

  struct Step {
    const char* action;
    int context;
    bool backEnabled;
  };
  // The way starts at 5. The link to 9 and the contents button each add a step, and two Backs undo
  // them, through 9 to 5, where the button is disabled and a third click does nothing. A web link
  // and a link to the missing topic 4 change neither the topic nor the way; the link to 0 then
  // enables Back again.
  const Step steps[] = {
      {"link topic:9", 9, true},  {"contents", 0, true},
      {"back", 9, true},          {"back", 5, false},
      {"back", 5, false},         {"link http://example.invalid/", 5, false},
      {"link topic:4", 5, false}, {"link topic:0", 0, true},
  };
  for (const Step& s : steps) {
    const std::string action = s.action;
    if (action == "contents") {
      help.ContentsButton()->click();
    } else if (action == "back") {
      help.BackButton()->click();
    } else {
      // substr(5) cuts off "link " and leaves the address. Emitting the signal stands in for a
      // mouse click on the link.
      emit help.Browser()->anchorClicked(QUrl(QString::fromStdString(action.substr(5))));
    }
    EXPECT_EQ(help.CurrentContext(), s.context) << action;
    EXPECT_EQ(help.BackButton()->isEnabled(), s.backEnabled) << action;
  }
  EXPECT_NE(Shown(help).find("Contents"), std::string::npos);
  EXPECT_NE(Shown(help).find("Timed loop"), std::string::npos);
}

// The parent is the owner's widget, yet isWindow() must hold: a plain Qt child would be drawn
// inside the owner.
TEST(HelpWindow, IsOwnedByTheAskingFormAndNotModal) {
  const std::string path = WriteFile("small.hlp", SmallFile);
  TForm owner;
  owner.SetCaption("Help Owner");
  owner.SetClientSize(200, 100);
  owner.Show();
  // Declared after the owner, so it is destroyed first, while its parent widget still exists.
  HelpWindow help;
  ASSERT_TRUE(help.ShowTopic(path, 0, &owner));
  ASSERT_NE(FormWidget(&owner), nullptr);
  EXPECT_EQ(help.Window()->parentWidget(), FormWidget(&owner));
  EXPECT_TRUE(help.Window()->isWindow());
  EXPECT_EQ(help.Window()->windowModality(), Qt::NonModal);
  EXPECT_FALSE(owner.Modal());
}

// The request during the run names the owner, but the window must hang under the dialog, or it
// would be blocked. After the run it must return to the owner, still visible and showing 0, the
// topic that the contents button chose.
TEST(HelpWindow, StaysUsableOverAModalDialogAndReturnsToItsOwnerAfter) {
  const std::string path = WriteFile("small.hlp", SmallFile);
  TForm owner;
  owner.SetCaption("Help Owner");
  owner.SetClientSize(200, 100);
  owner.Show();
  TForm dialog;
  dialog.SetCaption("Some Dialog");
  dialog.SetClientSize(120, 60);
  HelpWindow help;
  ASSERT_TRUE(help.ShowTopic(path, 5, &owner));

  // A modal run blocks input to every window but the dialog and the windows
  // it holds.
  QWidget* parentDuringRun = nullptr;
  QWidget* modalDuringRun = nullptr;
  TUserInput::WhenModal([&](TForm& form) {
    EXPECT_TRUE(help.ShowTopic(path, 9, &owner));
    parentDuringRun = help.Window()->parentWidget();
    modalDuringRun = QApplication::activeModalWidget();
    help.ContentsButton()->click();
    form.SetModalResult(mrCancel);
  });
  dialog.ShowModal();

  // If the callback never ran, both pointers would be null and the comparison of the two below
  // would pass.
  ASSERT_NE(modalDuringRun, nullptr);
  EXPECT_EQ(modalDuringRun, FormWidget(&dialog));
  EXPECT_EQ(parentDuringRun, modalDuringRun);
  EXPECT_EQ(help.Window()->parentWidget(), FormWidget(&owner));
  EXPECT_TRUE(help.Window()->isVisible());
  EXPECT_EQ(help.CurrentContext(), 0);
}

// What an operator's key in the help window does: the owner's key preview
// sees it as in the owner itself, unless a modal dialog is running.
struct HelpKey {
  const char* name;
  int qtKey;
  quint32 scanCode;  // X11 key code
  Qt::KeyboardModifiers modifiers;
  const char* text;
  bool duringModal;
  std::vector<TKey> previewed;
};
// GoogleTest finds this through the type's namespace and prints the case's name instead of its raw
// bytes.
void PrintTo(const HelpKey& k, std::ostream* os) { *os << k.name; }

class HelpWindowKeys : public testing::TestWithParam<HelpKey> {};

// The owner's OnKeyDown records what its key preview receives. In the modal cases the same key is
// pressed inside the dialog's run, after the help window was asked for again, and the record must
// stay empty.
TEST_P(HelpWindowKeys, ReachTheOwnersKeyPreviewExceptDuringAModalRun) {
  const HelpKey& k = GetParam();
  const std::string path = WriteFile("small.hlp", SmallFile);
  TForm owner;
  owner.SetClientSize(200, 100);
  owner.SetKeyPreview(true);
  std::vector<TKey> previewed;
  owner.OnKeyDown = [&](TObject*, TKey& key, TShiftState) { previewed.push_back(key); };
  owner.Show();
  HelpWindow help;
  ASSERT_TRUE(help.ShowTopic(path, 5, &owner));

  // sendEvent delivers the key at once, so the record is complete when it returns.
  const auto press = [&] {
    QKeyEvent event(QEvent::KeyPress, k.qtKey, k.modifiers, k.scanCode, 0, 0, k.text);
    QApplication::sendEvent(help.Browser(), &event);
  };
  if (k.duringModal) {
    TForm dialog;
    dialog.SetClientSize(120, 60);
    TUserInput::WhenModal([&](TForm& form) {
      EXPECT_TRUE(help.ShowTopic(path, 9, &owner));
      press();
      form.SetModalResult(mrCancel);
    });
    dialog.ShowModal();
  } else {
    press();
  }
  EXPECT_EQ(previewed, k.previewed);
}

// ShiftedDigit arrives from Qt as "#", but has the same key code 12 as Digit and must be previewed
// as the same 3: the key counts, not the character it types.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpWindowKeys,
    testing::Values(
        HelpKey{"Digit", Qt::Key_3, 12, Qt::NoModifier, "3", false, {TKey(VK_0 + 3)}},
        HelpKey{"ShiftedDigit",
                Qt::Key_NumberSign,
                12,
                Qt::ShiftModifier,
                "#",
                false,
                {TKey(VK_0 + 3)}},
        HelpKey{"Ctrl", Qt::Key_Control, 37, Qt::ControlModifier, "", false, {VK_CONTROL}},
        HelpKey{"DigitDuringModal", Qt::Key_3, 12, Qt::NoModifier, "3", true, {}},
        HelpKey{"CtrlDuringModal", Qt::Key_Control, 37, Qt::ControlModifier, "", true, {}}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
