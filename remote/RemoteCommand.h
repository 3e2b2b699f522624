// A command from outside the program (an OSC message or a --send line),
// checked and reduced to what the main window (or the Levels window) is
// asked to do. Slots are
// 0 to 7 here; the operator and the wire count them 1 to 8.
#pragma once

#include <cstdint>
#include <string>

enum class CommandKind : uint8_t {
  Play,       // as digit key Slot + 1
  Quiet,      // as Ctrl (QUIET!)
  Loop,       // as a click on slot Slot's loop box that leaves it checked as On
  State,      // the sender wants the slots' states once
  Subscribe,  // the sender wants them at every change for a lease
  Level,      // slot Slot's level to Db, as its fader in the Levels window
  Master,     // the master level to Db
  Fade,       // slot Slot's Fade button
  FadeAll,    // "Fade all"
  Output,     // the output device to Name ("" = the default), as the Levels window's choice
  Pfl,        // slot Slot's PFL button
};

struct RemoteCommand {
  CommandKind Kind = CommandKind::Quiet;
  int8_t Slot = -1;  // 0 to 7 for Play and Loop, -1 otherwise
  bool On = false;   // Loop only
  float Db = 0;      // Level and Master: dB, -infinity for off; never NaN
  std::string Name{};  // Output: the device's stable name, "" for the default

  bool operator==(const RemoteCommand&) const = default;
};

inline constexpr int RemoteSlotCount = 8;
