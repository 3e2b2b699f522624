#include "TApplication.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <cstdlib>

#include "DisplayProbe.h"
#include "MessageText.h"
#include "QtApplication.h"
#include "QtControlImpl.h"
#include "QtWindowHints.h"
#include "TForm.h"
#include "ToolkitState.h"

TApplication* Application = nullptr;

namespace {
QtApplication* qtApp = nullptr;

// The platform that DisplayAvailable found working, for the constructor to
// open when the user named none.
std::string chosenPlatform;

// As Qt reads the environment: an empty variable counts as unset.
bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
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
  QMessageBox box(icon, QString::fromStdString(tk::FitMessageText(title)),
                  QString::fromStdString(tk::FitMessageText(text)), QMessageBox::Ok, parent);
  // What a file holds is shown as written, never read as markup.
  box.setTextFormat(Qt::PlainText);
  tk::MakeDialogOf(&box, nullptr);
  ++state.modalRuns;
  box.exec();
  --state.modalRuns;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) {
  // Only for the construction: what the program starts stays free to choose.
  const bool choose = !chosenPlatform.empty() && Unset("QT_QPA_PLATFORM");
  if (choose) setenv("QT_QPA_PLATFORM", chosenPlatform.c_str(), 1);
  qtApp = new QtApplication(argc, argv);
  if (choose) unsetenv("QT_QPA_PLATFORM");
  tk::ReleaseDisplayProbe();
  Application = this;
  tk::ToolkitState::Get().panicHandler = &OnPanic;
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
  if (state.panicHandler == &OnPanic) state.panicHandler = nullptr;
  delete qtApp;
  qtApp = nullptr;
}

bool TApplication::DisplayAvailable(std::string* why) {
  if (Unset("QT_QPA_PLATFORM") && Unset("DISPLAY") && Unset("WAYLAND_DISPLAY")) {
    if (why) *why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  std::string reasons;
  for (const std::string& platform : tk::CandidatePlatforms()) {
    std::string reason;
    if (tk::PlatformReachable(platform, &reason)) {
      chosenPlatform = platform;
      return true;
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
  }
  if (why)
    *why = "no display: " + (reasons.empty() ? "QT_QPA_PLATFORM names no platform" : reasons);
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

bool TApplication::HelpContext(int context) { return tk::ToolkitState::Get().RequestHelp(context); }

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

bool TApplication::ModalRunning() const { return tk::ToolkitState::Get().modalRuns > 0; }

bool TApplication::EditingDialogOpen() const { return tk::ToolkitState::Get().editingRuns > 0; }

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

int TApplication::Ask(const std::string& text, const std::vector<std::string>& buttons) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  const int last = static_cast<int>(buttons.size()) - 1;
  if (state.questionAnswer) {
    auto answer = state.questionAnswer;
    const int chosen = answer(text);
    return chosen < 0 || chosen > last ? last : chosen;
  }
  QWidget* parent = state.mainForm ? state.mainForm->Impl()->widget : nullptr;
  QMessageBox box(QMessageBox::Question, QString::fromStdString(state.title),
                  QString::fromStdString(tk::FitMessageText(text)), QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  std::vector<QPushButton*> pressed;
  for (const std::string& caption : buttons) {
    pressed.push_back(box.addButton(QString::fromStdString(caption), QMessageBox::ActionRole));
  }
  if (pressed.empty()) return -1;
  box.setDefaultButton(pressed.front());
  box.setEscapeButton(pressed.back());
  // A question decides something: it edits.
  ++state.modalRuns;
  ++state.editingRuns;
  box.exec();
  --state.editingRuns;
  --state.modalRuns;
  for (int i = 0; i <= last; ++i) {
    if (box.clickedButton() == pressed[i]) return i;
  }
  return last;
}
