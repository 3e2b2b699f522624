// The application object: the run, activation, help requests, messages,
// the display check and watched descriptors.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "QtControlImpl.h"
#include "TApplication.h"
#include "ToolkitTesting.h"

namespace {

// A form that logs its life and its activation events under `name`.
TForm* LoggedForm(RunLog& log, const std::string& name) {
  // The tests do not delete these forms: they hand them to AddForm, and the end of the run
  // destroys them, as the expected "destroy" entries show.
  auto* form = new TForm();
  form->SetClientSize(120, 60);
  form->SetCaption(name);
  form->OnCreate = log.Note("create " + name);
  form->OnDestroy = log.Note("destroy " + name);
  form->OnActivate = log.Note("activate " + name);
  form->OnDeactivate = log.Note("deactivate " + name);
  return form;
}

// Delivers the event to the form's widget at once, without the window system. sendEvent does not
// take ownership, so an event on the stack will do.
void SendToWindow(TForm* form, QEvent::Type type) {
  QEvent event(type);
  QCoreApplication::sendEvent(form->Impl()->widget, &event);
}

// Forms are created in the order they were added and destroyed in reverse. The dialog and the two
// window events must leave no trace in the log between "main shown" and the first "destroy".
TEST(ApplicationRun, ShowsTheMainFormRunsUntilItClosesAndDestroysNewestFirst) {
  RunLog log;
  TForm* main = LoggedForm(log, "main");
  TForm* dialog = LoggedForm(log, "dialog");
  TForm* other = LoggedForm(log, "other");
  Application->AddForm(main);
  Application->AddForm(dialog);
  Application->AddForm(other);
  // The form added first is the main form.
  EXPECT_EQ(Application->MainForm(), main);
  EXPECT_FALSE(main->Impl()->widget->isVisible()) << "nothing is shown before the run";

  Later([&] {
    log.runs.push_back(main->Impl()->widget->isVisible() ? "main shown" : "main hidden");
    // A modal dialog over the main form, and other programs taking the
    // focus and giving it back, are no changes of our focused form.
    TUserInput::WhenModal([](TForm& f) { f.SetModalResult(mrOk); });
    // Blocks until the WhenModal callback sets a result, so that callback has to be registered
    // before this call.
    dialog->ShowModal();
    SendToWindow(main, QEvent::WindowDeactivate);
    SendToWindow(main, QEvent::WindowActivate);
    // Closing the main form is what ends Run(), although two other forms still exist.
    main->Close();
  });
  EXPECT_EQ(Application->Run(), 0);

  EXPECT_EQ(log.runs, (std::vector<std::string>{"create main", "create dialog", "create other",
                                                "activate main", "main shown", "destroy other",
                                                "destroy dialog", "destroy main"}));
  // The application object is shared by the tests, so a finished run has to leave it without forms
  // for the next one.
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_TRUE(Application->Forms().empty());
}

// Show() moves the activation from main to tool, and Hide() moves it back, each giving one
// deactivate and one activate entry. The WindowActivate in between names the form that is active
// already and so adds nothing.
TEST(ApplicationRun, AnotherNonModalFormTakingTheFocusDeactivates) {
  RunLog log;
  TForm* main = LoggedForm(log, "main");
  TForm* tool = LoggedForm(log, "tool");
  Application->AddForm(main);
  Application->AddForm(tool);
  Later([&] {
    tool->Show();
    SendToWindow(tool, QEvent::WindowActivate);  // the window system agrees: no change
    tool->Hide();
    main->Close();
  });
  Application->Run();
  EXPECT_EQ(log.runs,
            (std::vector<std::string>{"create main", "create tool", "activate main",
                                      "deactivate main", "activate tool", "deactivate tool",
                                      "activate main", "destroy tool", "destroy main"}));
}

TEST(ApplicationRun, ARefusedCloseOfTheMainFormKeepsTheProgramRunning) {
  RunLog log;
  TForm* main = LoggedForm(log, "main");
  bool locked = true;
  // The handler answers through canClose. It reads locked by reference, so the same handler
  // refuses the first close and allows the second.
  main->OnCloseQuery = [&](TObject*, bool& canClose) {
    canClose = !locked;
    log.runs.push_back(canClose ? "close allowed" : "close refused");
  };
  Application->AddForm(main);
  Later([&] {
    QCloseEvent closeBox;  // the window manager's close box
    QCoreApplication::sendEvent(main->Impl()->widget, &closeBox);
    // The check is put off to a later turn, so that a close which wrongly went through would have
    // had time to hide the form.
    Later([&] {
      log.runs.push_back(main->Impl()->widget->isVisible() ? "still shown" : "gone");
      locked = false;
      // A new event, because the first one still carries the answer it was given.
      QCloseEvent again;
      QCoreApplication::sendEvent(main->Impl()->widget, &again);
    });
  });
  Application->Run();
  EXPECT_EQ(log.runs, (std::vector<std::string>{"create main", "activate main", "close refused",
                                                "still shown", "close allowed", "destroy main"}));
}

// No form is closed here: Terminate() alone has to end both the modal run and Run().
TEST(ApplicationRun, TerminateEndsModalRunsAndTheProgram) {
  RunLog log;
  TForm* main = LoggedForm(log, "main");
  TForm* dialog = LoggedForm(log, "dialog");
  Application->AddForm(main);
  Application->AddForm(dialog);
  Later([&] {
    TUserInput::WhenModal([](TForm&) { Application->Terminate(); });
    // The entry is written only once ShowModal() has returned, so "dialog 2" shows that control
    // came back to the caller, with 2 as the result, before the forms were destroyed.
    log.runs.push_back("dialog " + std::to_string(dialog->ShowModal()));
  });
  Application->Run();
  EXPECT_EQ(log.runs, (std::vector<std::string>{"create main", "create dialog", "activate main",
                                                "dialog 2", "destroy dialog", "destroy main"}));
}

TEST(ApplicationHelp, AsksTheViewerWithTheHelpFileAndReportsItsAnswer) {
  // Needs an application without a viewer, which is why the test removes its own at the end.
  EXPECT_FALSE(Application->HelpContext(0)) << "no viewer set";
  Application->SetHelpFile("JINGLER.HLP");
  std::vector<std::string> asked;
  // Empty until the test sets it; the viewer dereferences it, so an answer has to be assigned
  // before a HelpContext call.
  std::optional<bool> answer;
  Application->SetHelpViewer([&](const std::string& file, int context, TForm* owner) {
    asked.push_back(file + " " + std::to_string(context));
    EXPECT_EQ(owner, Application->MainForm());
    return *answer;
  });
  answer = true;
  EXPECT_TRUE(Application->HelpContext(0));
  answer = false;
  EXPECT_FALSE(Application->HelpContext(14));
  EXPECT_EQ(asked, (std::vector<std::string>{"JINGLER.HLP 0", "JINGLER.HLP 14"}));
  EXPECT_EQ(Application->HelpFile(), "JINGLER.HLP");
  // The viewer refers to asked and answer, which end with this test, so it must not stay
  // installed.
  Application->SetHelpViewer(nullptr);
}

TEST(ApplicationMessage, IsCapturedWhenATestAnswers) {
  std::vector<std::string> shown;
  TUserInput::AnswerMessages([&](const std::string& text) { shown.push_back(text); });
  Application->ShowMessage("Could not load take1.wav");
  // The handler refers to the local shown and has to go before the test returns. The message box
  // tests also need real boxes, which an installed handler would keep from appearing.
  TUserInput::AnswerMessages(nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"Could not load take1.wav"}));
}

// One way of showing a message, with the title and icon it should have. The text is no field,
// since the cases show the same one; name becomes the ending of the test's name.
struct MessageBoxCase {
  const char* name;
  std::function<void()> show;
  QString title;
  QMessageBox::Icon icon;
};

class ApplicationMessageBox : public ::testing::TestWithParam<MessageBoxCase> {};

TEST_P(ApplicationMessageBox, IsModalWithItsTitleIconAndOneOkButton) {
  Application->SetTitle("Jingler");
  QString title, text;
  // The starting values of buttons and icon match no case, so the checks below fail if the
  // callback never reads the box.
  int buttons = -1;
  QMessageBox::Icon icon = QMessageBox::Question;
  // Scheduled before show(), which does not return until the box is closed; the click on OK at the
  // end of this callback closes it.
  Later([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed assertion leaves only this lambda, not the test.
    ASSERT_NE(box, nullptr);
    // Copied out now, as the box may no longer exist once show() has returned.
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  GetParam().show();
  EXPECT_EQ(title, GetParam().title);
  EXPECT_EQ(text, "Two files are missing.");
  EXPECT_EQ(icon, GetParam().icon);
  EXPECT_EQ(buttons, 1);
  // The warning brings a title of its own, which must not replace the application's.
  EXPECT_EQ(Application->Title(), "Jingler");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ApplicationMessageBox,
    ::testing::Values(MessageBoxCase{"Message",
                                     [] { Application->ShowMessage("Two files are missing."); },
                                     "Jingler", QMessageBox::NoIcon},
                      MessageBoxCase{"Warning",
                                     [] {
                                       Application->ShowWarning("Jingler - Not Loaded",
                                                                "Two files are missing.");
                                     },
                                     "Jingler - Not Loaded", QMessageBox::Warning}),
    [](const auto& each) { return std::string(each.param.name); });

TEST(ApplicationWatch, RunsTheCallbackWhenTheDescriptorIsReadable) {
  // A watch lasts for the process, so the pipe stays open and the callback
  // owns what it counts with.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto calls = std::make_shared<int>(0);
  Application->WatchReadable(fds[0], [calls, fd = fds[0]] {
    char c;
    // The byte has to be taken out: left in the pipe, it would keep the descriptor readable and
    // the callback could run again, making the count more than 1.
    if (read(fd, &c, 1) == 1) ++*calls;
  });
  TUserInput::Wait(20);
  // Nothing has been written yet, so setting up the watch must not run the callback by itself.
  EXPECT_EQ(*calls, 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  TUserInput::Wait(20);
  EXPECT_EQ(*calls, 1);
}

// The display check connects to what the environment names; each case sets
// what it names and clears the rest. XDG_RUNTIME_DIR is a folder of the test
// with a Wayland socket that listens ("wayland-live") and one that nobody
// listens on any more ("wayland-dead").
struct DisplayCase {
  const char* name;
  const char* platform;  // nullptr: unset
  const char* display;
  const char* wayland;
  bool expected;
};

// The environment belongs to the whole process, so SetUp saves the variables before anything
// changes them and TearDown puts them back. The folder has to exist before Listen() can place a
// socket in it.
class DisplayCheck : public ::testing::TestWithParam<DisplayCase> {
 protected:
  void SetUp() override {
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                          "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE"}) {
      const char* old = std::getenv(v);
      // Copied into a string, as a later setenv may invalidate the pointer from getenv. An unset
      // variable is kept as nullopt, apart from one set to "", so that it is unset again
      // afterwards.
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
    char dir[] = "/tmp/jingler-display.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    runtimeDir_ = dir;
    live_ = Listen("wayland-live");
    // Closing the descriptor leaves the socket's file in the folder, so a client finds the path
    // but its connection is refused.
    close(Listen("wayland-dead"));
    Set("XDG_RUNTIME_DIR", runtimeDir_.c_str());
    // The cases do not set this variable or the next, so values inherited from the session running
    // the tests are cleared here.
    Set("WAYLAND_SOCKET", nullptr);
    Set("XDG_SESSION_TYPE", nullptr);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) Set(name.c_str(), value ? value->c_str() : nullptr);
    // Still -1 if SetUp stopped before the socket was made, since TearDown runs even then.
    if (live_ >= 0) close(live_);
    std::filesystem::remove_all(runtimeDir_);
  }
  static void Set(const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

 private:
  int Listen(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = runtimeDir_ + "/" + name;
    // The structure starts zeroed and the last byte is left alone, so the path stays terminated.
    // The paths used here, such as the 40 characters for "wayland-live", are well within the
    // limit.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // EXPECT rather than ASSERT, as ASSERT needs a function that returns void.
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    // Nobody accepts connections: one waiting in the queue is enough for a client's connect to
    // succeed.
    EXPECT_EQ(listen(fd, 1), 0);
    return fd;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::string runtimeDir_;
  int live_ = -1;
};

TEST_P(DisplayCheck, SaysWhetherADisplayAnswers) {
  const DisplayCase& c = GetParam();
  // A null in the case unsets the variable, so nothing carries over from the environment or the
  // case before.
  Set("QT_QPA_PLATFORM", c.platform);
  Set("DISPLAY", c.display);
  Set("WAYLAND_DISPLAY", c.wayland);
  std::string why;
  EXPECT_EQ(TApplication::DisplayAvailable(&why), c.expected) << why;
  if (!c.expected) {
    // rfind from position 0 can match only at the start, so this checks the prefix. The reason is
    // checked only for cases that expect no display.
    EXPECT_EQ(why.rfind("no display: ", 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
  }
}

// The Wayland cases need Qt's Wayland plugin (qt6-wayland), which the
// set-up installs.
INSTANTIATE_TEST_SUITE_P(
    Environments, DisplayCheck,
    ::testing::Values(
        DisplayCase{"NothingSet", nullptr, nullptr, nullptr, false},
        DisplayCase{"Offscreen", "offscreen", nullptr, nullptr, true},
        DisplayCase{"OffscreenWithOptions", "offscreen:size=800x600", nullptr, nullptr, true},
        DisplayCase{"XcbWithoutDisplay", "xcb", nullptr, nullptr, false},
        DisplayCase{"XcbWithoutServer", "xcb", ":4711", nullptr, false},
        DisplayCase{"DefaultWithoutServer", nullptr, ":4711", nullptr, false},
        DisplayCase{"NotADisplayName", nullptr, "no display here", nullptr, false},
        DisplayCase{"Wayland", nullptr, nullptr, "wayland-live", true},
        DisplayCase{"WaylandByPath", "wayland", nullptr, "/nonexistent/wayland-0", false},
        DisplayCase{"DeadWayland", nullptr, nullptr, "wayland-dead", false},
        DisplayCase{"DeadWaylandNamedByPlatform", "wayland", nullptr, "wayland-dead", false},
        DisplayCase{"DeadWaylandNoServerAtDisplay", nullptr, ":4711", "wayland-dead", false},
        DisplayCase{"WaylandWithoutSocketName", "wayland", nullptr, nullptr, false},
        DisplayCase{"FallBackToOffscreen", "xcb;offscreen", nullptr, nullptr, true},
        DisplayCase{"FallBackToWayland", "xcb;wayland", ":4711", "wayland-live", true}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
