// The program's answer to the process signals a desktop session or an
// operator's terminal sends: SIGTERM, SIGINT and SIGHUP end the run the way
// "Exit" does; SIGPIPE is ignored, so that writing to a closed stderr or a
// vanished sound server's socket fails with EPIPE instead of killing a show.
#pragma once

#include <functional>

// Ignores SIGPIPE and routes SIGTERM, SIGINT and SIGHUP into a pipe whose
// read end is returned; a signal that arrives before anyone watches the pipe
// waits in it. Call once, first thing in main, before any other thread
// exists (so that every later thread inherits the dispositions). Returns -1
// when the pipe cannot be made; the signals then keep their defaults.
int CatchShutdownSignals();

// Runs `onShutdown` on the UI thread, once per signal that arrived, from the
// message loop. A later call replaces the earlier `onShutdown`. Needs
// Application and a successful CatchShutdownSignals.
void WatchShutdownSignals(std::function<void()> onShutdown);

// What a shutdown signal does in the program: ends every message loop,
// modal ones and the platform's own dialogs included, so that the forms are
// destroyed and the sound fades out as after "Exit". Unlike "Exit" it does
// not ask the main window, so the safety lock does not hold it up. UI thread.
void EndRunForSignal();
