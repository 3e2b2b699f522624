// The program's command line: --help, --version, the remote-control
// options, and --send (the program keeps no settings). Read before any
// display is opened, so that all of them work without one.
#pragma once

#include "RemoteStart.h"

// Reads `argv`. Returns -1 when the program is to start, with `*remote`
// set from the OSC options. Otherwise it has answered and returns the exit
// code: 0 after printing the help or the version on stdout; --send's code
// (see SendControlCommand); 2 after printing the error and the usage on
// stderr (an unknown option or bad value, or an argument without --send).
// Before the application object; needs no display.
int HandleCommandLine(int argc, char** argv, RemoteOptions* remote = nullptr);
