// The one mixer session of the program and its lifecycle: opened at the main
// window's creation, replaced when the mixer settings change, activated at
// the window's activation, closed at its destruction. Each slot's wave lives
// in the session in force and is loaded again into every new one.
//
// All routines: UI thread. They make the mixer calls in a fixed order that
// the program relies on, and examine no mixer result except to tell the
// operator about waves that could not be loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SlotLoads.h"
#include "mixer.h"

// The first part of the main window's creation: records the window that
// receives WaveDoneMessage, marks the start-up (no session yet to close),
// sets the timed-loop globals and gives every slot its defaults, its
// levels included (SlotLevels.h). The caller
// then opens the first session with ConfigureMixerSession(11, 1) and ends
// the start-up with EndStartUp().
void BeginStartUp(MixWindowHandle mainWindow);
void EndStartUp();

// Replaces the session by one at rate code `rate` (11, 22, 44) and `channels`
// (1, 2), and reloads every slot that has a path into it. Does nothing at all
// when both equal the values in force. Loads under way are cancelled and the
// old waves freed first, then the old session is deactivated, its channels
// closed and it is closed (unless starting up); the new one gets all
// channels opened and is activated before the waves are loaded, in the
// background, as one request whose ends go to `done` (see LoadSlots).
// The new session gets the master level and the limiter in force, and each
// reloaded wave its slot's level (SlotLevels.h).
// Returns that request, 0 when no slot has a path.
SlotLoadRequest ConfigureMixerSession(int16_t rate, int16_t channels, SlotLoadDone done = {});

// The session starts or stops playing out.
void ActivateSession();
void DeactivateSession();

// The end of the run: loads under way cancelled, all channels closed, every
// wave freed, the session deactivated and closed; returns once no load's
// thread runs any more.
void CloseSession();

// Loads slot `slot`'s path into the session in force through WaveFileName,
// on this thread, and stores the wave as returned (0 on failure), at the
// slot's level. Fills
// `failure` when the open failed. The path must not be empty. For tools and
// tests; the program loads in the background (LoadSlots).
MixWaveHandle OpenSlotWave(int slot, WaveLoadFailure* failure);
