// The program's command line: --help, --version, a board to open, the
// remote-control options and --send (the program keeps no settings of its
// own). Read before any display is opened, so that all of them work without
// one.
#pragma once

#include <string>

#include "RemoteStart.h"

// Reads `argv`. Returns -1 when the program is to start, with `*remote`
// set from the OSC options (when given). Otherwise it has answered and
// returns the exit code: 0 after printing the help or the version on
// stdout; --send's code (see SendControlCommand); 2 after printing the
// error and the usage on stderr (an unknown option or bad value, or an
// argument that is neither a board nor, with --send, a command). Before the
// application object; needs no display.
// One argument ending in ".jingler" is a board to open at start: it is put
// in `board` (when given) and the program starts.
int HandleCommandLine(int argc, char** argv, std::string* board = nullptr,
                      RemoteOptions* remote = nullptr);
