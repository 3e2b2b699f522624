// Remote control in the program: the OSC listener when asked for on the
// command line, and the control socket that `jingler --send` talks to,
// which every instance opens (the first to start serves it). Their
// commands reach the main window on the UI thread, from the message loop.
#pragma once

#include <string>

struct RemoteOptions {
  int OscPort = -1;  // -1: no OSC
  std::string OscAddress = "127.0.0.1";
};

// Before any window, once: binds the OSC port when asked and opens the
// control socket. False after one line on stderr when the OSC port cannot
// be had (the program then exits 1). A control socket that cannot be had is
// one line on stderr and the program runs without it. A non-loopback OSC
// address is one line of warning.
bool OpenRemote(const RemoteOptions& options);

// With the main window made, on the UI thread: starts the listeners and
// carries their commands out from the message loop.
void WatchRemote();

// After the message loop: stops the listeners and removes the socket.
void CloseRemote();
