#include "Startup.h"

#include <QApplication>
#include <QIcon>

#include "AppIcon.h"
#include "HelpWindow.h"
#include "TAboutBox.h"
#include "TApplication.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TJingler.h"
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

}  // namespace

void StartJingler(const std::string& programDir, HelpWindow* help) {
  Application->SetTitle("Jingler");
  Application->SetHelpFile(programDir + "/" + HelpFileName);
  Application->SetHelpViewer([help](const std::string& file, int context, TForm* owner) {
    return help->ShowTopic(file, context, owner);
  });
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
  Application->CreateForm(EdtBtnForm);
  Application->CreateForm(MixerSet);
  Application->CreateForm(ConfClear);
  TAboutBox* aboutBox = nullptr;
  Application->CreateForm(aboutBox);
  AboutBox = aboutBox;
  Application->CreateForm(MixerVrs);
}
