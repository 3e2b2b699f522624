#include "TApplication.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cstdlib>
#include <filesystem>

#include "QtApplication.h"
#include "QtControlImpl.h"
#include "TForm.h"
#include "ToolkitState.h"

TApplication* Application = nullptr;

namespace {
QtApplication* qtApp = nullptr;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Whether an X server answers at $DISPLAY, as far as can be told without
// talking to it: a local display needs its socket.
bool XDisplayReachable(std::string* why) {
  const std::string display = Env("DISPLAY");
  if (display.empty()) {
    if (why) *why = "no display: DISPLAY is not set";
    return false;
  }
  if (display[0] == ':') {
    const std::string number = display.substr(1, display.find('.') - 1);
    const std::filesystem::path socket = "/tmp/.X11-unix/X" + number;
    std::error_code ec;
    if (!std::filesystem::exists(socket, ec)) {
      if (why) *why = "no display: no X server at DISPLAY=" + display;
      return false;
    }
  }
  return true;
}

bool WaylandReachable(std::string* why) {
  if (Env("WAYLAND_DISPLAY").empty()) {
    if (why) *why = "no display: WAYLAND_DISPLAY is not set";
    return false;
  }
  return true;
}

// A modal box with `icon`, `title`, `text` and an OK button, over the main
// form; a test's answer takes the text instead.
void RunMessageBox(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (state.messageAnswer) {
    auto answer = state.messageAnswer;
    answer(text);
    return;
  }
  QWidget* parent = state.mainForm ? state.mainForm->Impl()->widget : nullptr;
  QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok,
                  parent);
  ++state.modalRuns;
  box.exec();
  --state.modalRuns;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) {
  qtApp = new QtApplication(argc, argv);
  Application = this;
}

TApplication::~TApplication() {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  while (!state.forms.empty()) {
    TForm* form = state.forms.back();
    form->DoDestroy();
    delete form;  // takes itself off the list
  }
  state.notifiers.clear();
  if (Application == this) Application = nullptr;
  delete qtApp;
  qtApp = nullptr;
}

bool TApplication::DisplayAvailable(std::string* why) {
  std::string platforms = Env("QT_QPA_PLATFORM");
  if (platforms.empty()) {
    // Qt's own choice: Wayland in a Wayland session, else X11.
    if (!Env("WAYLAND_DISPLAY").empty()) return true;
    if (!Env("DISPLAY").empty()) return XDisplayReachable(why);
    if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  // "a;b" lists fall-backs, "name:options" carries options.
  std::string reason;
  size_t start = 0;
  while (start <= platforms.size()) {
    size_t end = platforms.find(';', start);
    if (end == std::string::npos) end = platforms.size();
    std::string name = platforms.substr(start, end - start);
    name = name.substr(0, name.find(':'));
    bool ok = true;
    if (name == "xcb") {
      ok = XDisplayReachable(&reason);
    } else if (name.rfind("wayland", 0) == 0) {
      ok = WaylandReachable(&reason);
    }
    if (ok && !name.empty()) return true;
    start = end + 1;
  }
  if (why) *why = reason.empty() ? "no display: no usable platform in QT_QPA_PLATFORM" : reason;
  return false;
}

const std::string& TApplication::Title() const { return tk::ToolkitState::Get().title; }
// The title names the program's message boxes. It is not Qt's application
// display name: Qt would append that to every window's title, and the
// window manager and taskbar are to show each window's own caption exactly.
void TApplication::SetTitle(const std::string& title) { tk::ToolkitState::Get().title = title; }

const std::string& TApplication::HelpFile() const { return tk::ToolkitState::Get().helpFile; }
void TApplication::SetHelpFile(const std::string& file) { tk::ToolkitState::Get().helpFile = file; }

void TApplication::SetHelpViewer(THelpViewer viewer) {
  tk::ToolkitState::Get().helpViewer = std::move(viewer);
}

bool TApplication::HelpContext(int context) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (!state.helpViewer) return false;
  // A copy: the viewer may be replaced while it runs.
  THelpViewer viewer = state.helpViewer;
  return viewer(state.helpFile, context, state.mainForm);
}

void TApplication::AddForm(TForm* form) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  state.forms.push_back(form);
  if (!state.mainForm) state.mainForm = form;
  form->DoCreate();
}

TForm* TApplication::MainForm() const { return tk::ToolkitState::Get().mainForm; }
const std::vector<TForm*>& TApplication::Forms() const { return tk::ToolkitState::Get().forms; }

void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TApplication::Run() {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (TForm* main = state.mainForm) {
    // Showing the main form makes it the program's focused form (OnActivate
    // once), whether or not a window manager ever activates the window.
    main->Show();
    QEventLoop loop;
    state.PushLoop(&loop);
    if (!state.terminated) loop.exec();
    state.PopLoop(&loop);
  }
  while (!state.forms.empty()) {
    TForm* form = state.forms.back();
    form->DoDestroy();
    delete form;
  }
  state.mainForm = nullptr;
  state.activeForm = nullptr;
  state.terminated = false;
  return 0;
}

void TApplication::Terminate() { tk::ToolkitState::Get().Terminate(); }

void TApplication::WatchReadable(int fd, std::function<void()> onReadable) {
  auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                   [cb = std::move(onReadable)] { cb(); });
  tk::ToolkitState::Get().notifiers.push_back(std::move(notifier));
}

void TApplication::Beep() {
  ++tk::ToolkitState::Get().beeps;
  QApplication::beep();
}

void TApplication::ShowMessage(const std::string& text) {
  RunMessageBox(QMessageBox::NoIcon, tk::ToolkitState::Get().title, text);
}

void TApplication::ShowWarning(const std::string& title, const std::string& text) {
  RunMessageBox(QMessageBox::Warning, title, text);
}
