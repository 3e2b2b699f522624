// Jingler: a sound board of eight slots for live operators.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "HelpWindow.h"
#include "SignalPipe.h"
#include "Startup.h"
#include "TApplication.h"
#include "mixer.h"

int main(int argc, char** argv) {
  CatchShutdownSignals();
  // Without a display the platform would abort; say so in one line instead.
  std::string why;
  if (!TApplication::DisplayAvailable(&why)) {
    std::fprintf(stderr, "jingler: %s\n", why.c_str());
    return 1;
  }

  TApplication application(argc, argv);
  HelpWindow help;
  StartJingler(QCoreApplication::applicationDirPath().toStdString(), &help);
  WatchShutdownSignals(EndRunForSignal);
  const int code = Application->Run();
  MixSetNoticeSink(nullptr, nullptr);
  return code;
}
