#include "RemoteStart.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CommandPipe.h"
#include "ControlServer.h"
#include "OscListener.h"
#include "RemoteHub.h"
#include "RemoteWindow.h"
#include "TApplication.h"

namespace {

// Members are destroyed from last to first, so the pipe outlives the hub and the listeners that
// were given it.
struct Remote {
  CommandPipe pipe;
  std::unique_ptr<OscListener> osc;
  std::unique_ptr<ControlServer> control;
  RemoteWindow window;
  std::unique_ptr<RemoteHub> hub;
  std::unique_ptr<QTimer> subscriberTimer;
};
// Stays null when OpenRemote fails or has no pipe; WatchRemote and CloseRemote then do nothing.
Remote* remote = nullptr;

// Half the subscribers' shortest gap: answers while something sounds come
// ten times a second.
constexpr int SubscriberTickMs = 50;

void KeepSubscribersTold() {
  if (remote->hub->NotifySubscribers(remote->window, RemoteHub::Clock::now())) {
    // Starting a running timer would begin its wait anew, so a stream of commands could hold the
    // tick off; hence the check.
    if (!remote->subscriberTimer->isActive()) remote->subscriberTimer->start(SubscriberTickMs);
  } else {
    remote->subscriberTimer->stop();
  }
}

}  // namespace

bool OpenRemote(const RemoteOptions& options) {
  auto state = std::make_unique<Remote>();
  std::string why;
  if (!state->pipe.Valid()) {
    std::fprintf(stderr, "jingler: no remote control: cannot make a pipe\n");
    return options.OscPort < 0;
  }
  if (options.OscPort >= 0) {
    state->osc =
        OscListener::Open(options.OscAddress, static_cast<uint16_t>(options.OscPort), &why);
    if (!state->osc) {
      std::fprintf(stderr, "jingler: %s\n", why.c_str());
      return false;
    }
    if (!OscListener::IsLoopback(options.OscAddress))
      std::fprintf(stderr,
                   "jingler: warning: OSC listens on %s: anyone who can reach it can play sounds\n",
                   options.OscAddress.c_str());
  }
  // Without a runtime folder there is nowhere safe for the socket; that is
  // no fault of this run, so nothing is said.
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) state->control = ControlServer::Open(&why);
  if (!state->control && !why.empty())
    std::fprintf(stderr, "jingler: no control socket, --send will not reach this instance: %s\n",
                 why.c_str());
  remote = state.release();
  return true;
}

void WatchRemote() {
  if (remote == nullptr) return;
  OscListener* osc = remote->osc.get();
  remote->hub = std::make_unique<RemoteHub>(
      remote->pipe, [osc](const OscPeer& to, const std::vector<uint8_t>& bytes) {
        if (osc != nullptr) osc->Send(to, bytes);
      });
  remote->subscriberTimer = std::make_unique<QTimer>();
  QObject::connect(remote->subscriberTimer.get(), &QTimer::timeout, [] { KeepSubscribersTold(); });
  Application->WatchReadable(remote->pipe.ReadFd(), [] {
    remote->hub->HandlePending(remote->window, RemoteHub::Clock::now());
    KeepSubscribersTold();
  });
  // Short of threads the program runs on without that remote control.
  if (remote->osc && !remote->osc->Start(remote->pipe))
    std::fprintf(stderr, "jingler: OSC is not received: no thread could be had for it\n");
  if (remote->control && !remote->control->Start(remote->pipe))
    std::fprintf(stderr,
                 "jingler: no control socket, --send will not reach this instance: no thread could "
                 "be had for it\n");
}

void CloseRemote() {
  // The listeners stop first: nothing posts to the pipe while it goes.
  if (remote == nullptr) return;
  remote->osc.reset();
  remote->control.reset();
  delete remote;
  remote = nullptr;
}
