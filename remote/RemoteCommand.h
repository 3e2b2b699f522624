// A command from outside the program (an OSC message or a --send line),
// checked and reduced to what the main window (or the Levels window) is
// asked to do. Slots are
// 0 to 7 here; the operator and the wire count them 1 to 8.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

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

// A device's name in a command: 255 bytes at most, as the window takes.
inline constexpr size_t RemoteNameBytes = 256;

// Plain bytes throughout: commands cross a pipe as they are (CommandPipe).
struct RemoteCommand {
  CommandKind Kind = CommandKind::Quiet;
  int8_t Slot = -1;  // 0 to 7 for Play and Loop, -1 otherwise
  bool On = false;   // Loop only
  float Db = 0;      // Level and Master: dB, -infinity for off; never NaN
  char Name[RemoteNameBytes] =
      {};  // Output: the device's stable name, "" for the default; 0-terminated

  // False, leaving Name alone, for a name too long to hold or with a 0 byte.
  bool SetName(std::string_view name) {
    if (name.size() >= RemoteNameBytes || name.find('\0') != std::string_view::npos) return false;
    std::memset(Name, 0, sizeof Name);
    std::memcpy(Name, name.data(), name.size());
    return true;
  }

  bool operator==(const RemoteCommand&) const = default;
};

inline constexpr int RemoteSlotCount = 8;
