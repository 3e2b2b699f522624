// The program's whole model: eight sound slots and the globals beside them.
// All of it lives for the whole run and is read and written on the UI thread
// only, directly by the main window's handlers and the session routines.
//
// Invariants the writers keep:
//  - Play.Wave is 0 whenever WavePath is empty; otherwise it is the wave
//    opened from WavePath in the current session, or 0 when that open failed.
//  - Play.Session equals MixSession in every slot once a session is open.
//  - Play.NotifyWnd is MainWnd in the slot TimedSlot names, 0 elsewhere.
//  - Play.Loops is LoopForever exactly while the slot's loop box is checked.
//  - Play.Channel is 0 to 7; several slots may share a channel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SoundSlot.h"
#include "mixer.h"

inline constexpr int SlotCount = 8;

// Flags of a fresh slot: clear the channel's queue first, high priority.
inline constexpr uint32_t DefaultPlayFlags = PlayClearQueue | PlayHighPriority;
// Play.Loops of a slot whose loop box is checked: repeat until flushed.
inline constexpr uint16_t LoopForever = 0xFFFF;
// Bounds of the timed-loop pause, in milliseconds, and its step.
inline constexpr uint16_t LoopDelayMinMs = 100;
inline constexpr uint16_t LoopDelayMaxMs = 60000;
// The timed-loop box's text when no slot is chosen.
inline constexpr const char* NoTimedSlotText = "--";

// Slot i is row i of the main window, the Tag of that row's controls, the
// digit key i + 1 and the timed-loop choice "i + 1".
extern std::array<SoundSlot, SlotCount> Slots;

extern MixSessionHandle MixSession;  // session in force; 0 = none or failed open
extern MixWindowHandle MainWnd;      // window that receives WaveDoneMessage
extern uint16_t LoopDelayMs;         // timed-loop pause, 100 to 60000, steps of 100
extern int16_t TimedSlot;            // slot of the timed loop, -1 = none
extern bool TimedLoopOn;             // the timed loop is running
extern int16_t CurrentRate;          // rate code in force (11, 22, 44); 0 = none yet
extern int16_t CurrentChannels;      // channel count in force (1, 2); 0 = none yet
extern bool StartingUp;              // no session exists yet to close
extern bool AboutShown;              // the About box was shown at first activation
extern std::string WaveFileName;     // the whole path last handed to MixOpenWave
extern std::string LoopChnlText;     // last accepted text of the timed-loop box

// The play options of a slot as start-up and clearing give them: channel i,
// no wave, no notice window, flags 5, played once. Size, Session and the
// path are left alone.
void ResetSlotPlay(SoundSlot& slot, int i);

// Every slot and global back to its value at program load (no session, all
// zero, LoopChnlText "--"). For tests that build several windows in one run.
void ResetSlotTableToLoad();
