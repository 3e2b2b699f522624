#include "Startup.h"

#include <QApplication>
#include <QIcon>
#include <filesystem>
#include <memory>

#include "AppIcon.h"
#include "HelpWindow.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TJingler.h"
#include "TLevels.h"
#include "TMessage.h"
#include "TMixerSet.h"
#include "TMixerVrs.h"
#include "mixer.h"

namespace {

// Runs on the UI thread (MixDeliverNotices' contract); the notice goes on to
// the window's handler through the message queue, in order with other input.
void PostNotice(void*, MixWindowHandle window, uint16_t message) {
  PostMessage(window, message, 0, 0);
}

std::string MissingHelpText(const std::string& programDir) {
  std::string text = std::string("Help is not available: the help file ") + HelpFileName +
                     " was found neither in ";
  const std::vector<std::string> folders = HelpFileFolders(programDir);
  for (size_t i = 0; i < folders.size(); ++i) text += (i == 0 ? "" : " nor in ") + folders[i];
  return text + ".";
}

}  // namespace

std::vector<std::string> HelpFileFolders(const std::string& programDir) {
  const std::filesystem::path dir(programDir);
  return {dir.lexically_normal().string(),
          (dir / JINGLER_HELP_DIR_FROM_BINDIR).lexically_normal().string()};
}

std::string FindHelpFile(const std::string& programDir) {
  for (const std::string& folder : HelpFileFolders(programDir)) {
    const std::filesystem::path file = std::filesystem::path(folder) / HelpFileName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

void StartJingler(const std::string& programDir, HelpWindow* help) {
  Application->SetTitle("Jingler");
  // Before any window exists: Qt gives windows their class and app_id then.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopId));
  QCoreApplication::setApplicationName(QString::fromLatin1(DesktopId));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(JINGLER_VERSION));

  const std::string helpFile = FindHelpFile(programDir);
  Application->SetHelpFile(helpFile);
  if (helpFile.empty()) {
    // Once a run: one F1 asks twice (the form's topic, then the control's),
    // and the operator, once told, needs no box at every later press.
    auto reported = std::make_shared<bool>(false);
    Application->SetHelpViewer(
        [reported, text = MissingHelpText(programDir)](const std::string&, int, TForm*) {
          if (!*reported) {
            *reported = true;
            Application->ShowMessage(text);
          }
          return false;
        });
  } else {
    Application->SetHelpViewer([help](const std::string& file, int context, TForm* owner) {
      return help->ShowTopic(file, context, owner);
    });
  }
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(JinglerIconResource)));

  // The fd also tells of a lost or regained sound output.
  MixSetNoticeSink(PostNotice, nullptr);
  Application->WatchReadable(MixNoticeFd(), [] {
    MixDeliverNotices();
    if (Jingler) Jingler->ShowSoundOutput();
  });

  // The main window first: it becomes the main form, and its creation opens
  // the mixer session that the version dialog asks about last.
  Application->CreateForm(Jingler);
  Jingler->ShowSoundOutput();
  // Ctrl is QUIET! in every window of the program, dialogs included.
  Application->OnPanic = [] {
    if (Jingler) Jingler->PressQuietKey();
  };
  Application->CreateForm(EdtBtnForm);
  Application->CreateForm(MixerSet);
  Application->CreateForm(ConfClear);
  TAboutBox* aboutBox = nullptr;
  Application->CreateForm(aboutBox);
  AboutBox = aboutBox;
  Application->CreateForm(MixerVrs);
  Application->CreateForm(Levels);
  LevelsWindow = Levels;
}
