// The operator's message for wave files that could not be loaded: it names
// each file and says why, in the mixer library's words.
#pragma once

#include <string>
#include <vector>

#include "MixerSession.h"

// After an edit: the one slot's file. Slots are shown numbered from 1.
std::string WaveLoadMessage(const WaveLoadFailure& failure);

// After the mixer session was replaced: every file that did not load into the
// new session, one line each. Empty when `failures` is empty.
std::string SessionReloadMessage(const std::vector<WaveLoadFailure>& failures);
