// The operator's message for wave files that could not be loaded: it names
// each file and says why, in plain words, under a warning of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "MixerSession.h"

// The warning's title for `count` files: it names the program, as the
// message may come up while another window is in front.
std::string WaveLoadTitle(size_t count);

// After an edit: the one slot's file. Slots are shown numbered from 1.
std::string WaveLoadMessage(const WaveLoadFailure& failure);

// After a drop: the one slot's dropped file, which the slot did not take.
std::string DroppedWaveMessage(const WaveLoadFailure& failure);

// After the mixer settings changed: every file that did not load again, one
// line each. Empty when `failures` is empty.
std::string SessionReloadMessage(const std::vector<WaveLoadFailure>& failures);

// After a board loaded: every slot whose wave is missing or unreadable, one
// line each, then what the board's reader changed (`notes`). Empty when
// both are empty.
std::string BoardLoadMessage(const std::string& boardName,
                             const std::vector<WaveLoadFailure>& failures,
                             const std::vector<std::string>& notes);
