// Jingler: a sound board of eight slots for live operators.
#include <malloc.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "HelpWindow.h"
#include "LibraryChatter.h"
#include "RemoteStart.h"
#include "SignalPipe.h"
#include "Startup.h"
#include "TApplication.h"
#include "TJingler.h"
#include "ThreadProbe.h"
#include "ToolkitThreads.h"
#include "mixer.h"

int main(int argc, char** argv) {
  // --help, --version and --send answer without a display.
  std::string board;
  RemoteOptions remote;
  if (const int code = HandleCommandLine(argc, argv, &board, &remote); code >= 0) return code;

  // The environment is set while this is the only thread.
  MixPrepareEnvironment();
  QuietLibraryChatter();
  CatchShutdownSignals();
  // Waves and the loader's buffers are large, short-lived and made on many
  // threads at once. Blocks of 1 MB and more get mappings of their own, which
  // go back to the system when freed: a board loaded over another peaks at
  // the new board's size. (glibc raises this threshold after the first such
  // free, and then keeps freed waves in the load threads' arenas.)
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Without a display the platform would abort; say so in one line instead.
  std::string why;
  if (!TApplication::DisplayAvailable(&why)) {
    std::fprintf(stderr, "jingler: %s\n", why.c_str());
    return 1;
  }
  // The toolkit's own threads (the display's reader, the session bus, its
  // pool) and the program's first ones (the sound output, remote control):
  // without them the toolkit would hang at start.
  constexpr unsigned StartThreads = 8;
  const char* noThreads =
      "jingler: not enough system resources to start: the system gives no more threads (a task "
      "limit is "
      "reached)\n";
  if (!ThreadsCanBeHad(StartThreads)) {
    std::fputs(noThreads, stderr);
    return 1;
  }
  // A port in use ends the run before any window: a show controller that
  // cannot reach the program should not find it running.
  if (!OpenRemote(remote)) return 1;

  TApplication application(argc, argv);
  if (!KeepToolkitThreads()) {
    std::fputs(noThreads, stderr);
    return 1;
  }
  HelpWindow help;
  StartJingler(QCoreApplication::applicationDirPath().toStdString(), &help);
  if (!board.empty()) Jingler->Boards->OpenAtStart(board);
  WatchShutdownSignals(EndRunForSignal);
  WatchRemote();
  const int code = Application->Run();
  CloseRemote();
  MixSetNoticeSink(nullptr, nullptr);
  return code;
}
