// What the window shows of a slot, in the words the remote interfaces use.
#pragma once

#include <array>
#include <string>

#include "RemoteCommand.h"

enum class RemoteSlotState : uint8_t {
  Idle,     // holds a sound, nothing sounds
  Playing,  // sounding once
  Looping,  // looping without end (loop box green)
  Timed,    // the timed loop runs (loop box red)
  Missing,  // a file is named but its sound could not be loaded
  Empty,    // no file
  Loading,  // a file is named and its sound is still being loaded
};

// "idle", "playing", "looping", "timed", "missing", "empty", "loading".
const char* RemoteSlotStateName(RemoteSlotState state);

struct SlotReport {
  std::string Caption;
  RemoteSlotState State = RemoteSlotState::Empty;
  bool Sounding = false;
  float SecondsLeft = 0;  // of the pass now sounding; 0 while silent
  float LevelDb = 0;      // the slot's level, -infinity for off

  // Caption, state and level: what a change notice is sent for (the time
  // left changes all the time while a slot sounds).
  bool SameState(const SlotReport& other) const {
    return Caption == other.Caption && State == other.State && LevelDb == other.LevelDb;
  }
};

// The output devices chosen, by stable name ("" = the default device).
struct OutputsReport {
  std::string Device;
  bool CueOn = false;  // a cue output is chosen
  std::string CueDevice;
  bool operator==(const OutputsReport&) const = default;
};

struct StateReport {
  std::array<SlotReport, RemoteSlotCount> Slots;
  bool Locked = false;
  OutputsReport Outputs;

  bool SameState(const StateReport& other) const;
  bool AnySounding() const;
};
