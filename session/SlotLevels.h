// The operator's levels: each slot's level and fade-out time, the master
// level, the "Fade all" time and the master limiter, kept for the whole run
// beside the slot table and handed to whichever mixer session is in force.
//
// A slot's level is the level of its wave in the mixer (MixSetWaveLevel):
// every play of the slot sounds at it, the one sounding now included, on
// whichever channel it plays. It belongs to the slot, not to the wave: it
// is handed to each wave that lands in the slot (a load, a reload into a
// new session after a change of the mixer settings, a replaced file), and
// the master level and the limiter to each new session
// (ConfigureMixerSession). Levels are in dB as mixer.h bounds them
// (MixLevelMin to MixLevelMax, below MixLevelMin = off, MixLevelOff).
//
// All routines: UI thread. None waits for the renderer: what they change is
// heard from the next buffer mixed, over the mixer's 10 ms ramp.
#pragma once

#include <cstdint>
#include <functional>

#include "mixer.h"

// Bounds and default of the fade-out times, in milliseconds.
inline constexpr uint32_t FadeMinMs = 100;
inline constexpr uint32_t FadeMaxMs = 60000;
inline constexpr uint32_t DefaultFadeMs = 2000;

// Every slot and the master back to 0 dB, every fade time to DefaultFadeMs,
// the limiter off. Hands nothing to the mixer: for the start of the run and
// for tests (a session opened afterwards gets the defaults).
void ResetLevels();

// Slot `slot`'s level, bounded as the mixer bounds it (NaN is ignored).
// Its wave, if any, takes it at once.
void SetSlotLevel(int slot, float db);
float SlotLevel(int slot);

// The master level of the session in force and of every later one.
void SetMasterLevel(float db);
float MasterLevel();

// The master limiter, off by default; kept like the master level.
void SetLimiterOn(bool on);
bool LimiterOn();

// Fade-out times, bounded to FadeMinMs..FadeMaxMs.
void SetSlotFadeMs(int slot, uint32_t ms);
uint32_t SlotFadeMs(int slot);
void SetFadeAllMs(uint32_t ms);
uint32_t FadeAllMs();

// True when slot `slot`'s wave is what its channel sounds now, as the mixer
// last published it (at most a buffer behind: a play pressed within the
// last buffer may not show yet).
bool SlotSounding(int slot);

// Fades slot `slot` out over its fade time; once silent its channel is cut
// as QUIET! cuts it (no WaveDoneMessage) and is at its own level again.
// Does nothing, and returns false, when the slot does not sound.
bool FadeSlot(int slot);
// Fades every channel that sounds out over the "Fade all" time.
void FadeAll();
// Cuts slot `slot` alone with the short ramp of a cut, leaving the others;
// does nothing, and returns false, when it does not sound.
bool StopSlot(int slot);

// The meters of the session in force (see MixReadMeters). Slot `slot`'s
// meter is its channel's, while the slot sounds. False when no session is
// open.
bool ReadLevelMeters(MixMeters* meters);

// `changed` runs after every change of a level, a fade time or the limiter
// made through the routines above (ResetLevels included), whoever made it:
// a window that shows them follows the board and remote commands. One
// watcher; an empty function removes it.
void WatchLevels(std::function<void()> changed);

// Hands slot `slot`'s level to its wave. For the places a wave lands in a
// slot.
void ApplySlotLevel(int slot);
// Hands the master level and the limiter to the session in force. For the
// places a session opens.
void ApplySessionLevels();
