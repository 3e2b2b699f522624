// The commands of `jingler --send`, as words on the command line and as
// one line on the control socket:
//
//   play N        N = 1 to 8
//   quiet
//   loop N on|off
//
// Any thread: nothing here keeps state.
#pragma once

#include <string>
#include <vector>

#include "RemoteCommand.h"

// Reads the words. False, with a one-line reason, when they are no command.
bool ParseCommandWords(const std::vector<std::string>& words, RemoteCommand* command,
                       std::string* why);

// The same for one line of words separated by single spaces.
bool ParseCommandLine(const std::string& line, RemoteCommand* command, std::string* why);

// The line ParseCommandLine reads back as `command` (Play, Quiet, Loop).
std::string CommandLineOf(const RemoteCommand& command);
