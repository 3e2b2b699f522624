// `jingler --send WORDS...`: passes one command to the running instance
// through its control socket and waits for the answer.
#pragma once

#include <string>
#include <vector>

// Exit codes: 0 carried out; 1 no instance answers (or its socket is not to
// be trusted); 2 the words are no command; 3 refused. Every code but 0 comes
// with one line on stderr. Needs no display.
int SendControlCommand(const std::vector<std::string>& words);
