#include "SignalPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "TApplication.h"

namespace {

// Written by the handler, read on the UI thread. Both ends are non-blocking:
// the handler must never block, and a full pipe already says "shut down".
int pipeEnds[2] = {-1, -1};

constexpr int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnShutdownSignal(int signo) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t ignored = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

int CatchShutdownSignals() {
  ::signal(SIGPIPE, SIG_IGN);
  if (pipeEnds[0] >= 0) return pipeEnds[0];
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipeEnds[0] = pipeEnds[1] = -1;
    return -1;
  }
  struct sigaction action {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signo : kShutdownSignals) ::sigaction(signo, &action, nullptr);
  return pipeEnds[0];
}

void WatchShutdownSignals(std::function<void()> onShutdown) {
  if (pipeEnds[0] < 0) return;
  // One watch of the pipe for the process, whose callback a later call
  // replaces: a second watch beside it would hand each signal to whichever
  // read the pipe first, perhaps a callback whose owner has gone.
  static std::function<void()> current;
  static bool watching = false;
  current = std::move(onShutdown);
  if (watching) return;
  watching = true;
  Application->WatchReadable(pipeEnds[0], [] {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < n; ++i)
        if (current) current();
    }
  });
}

void EndRunForSignal() { Application->Terminate(); }
