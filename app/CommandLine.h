// The program's command line: --help and --version, and nothing else (the
// program keeps no settings). Read before any display is opened, so that
// both work without one.
#pragma once

#include <string>

// Reads `argv`. Returns -1 when the program is to start. Otherwise it has
// answered and returns the exit code: 0 after printing the help or the
// version on stdout, 2 after printing the error and the usage on stderr
// (an unknown option, or any argument). Before the application object;
// needs no display.
// One argument ending in ".jingler" is a board to open at start: it is put
// in `board` (when given) and the program starts.
int HandleCommandLine(int argc, char** argv, std::string* board = nullptr);
