// A show's set-up as a board file keeps it: each slot's wave, caption,
// channel, play options, loop box, level and fade time, the timed slot and
// its pause, the mixer settings, the master level, "Fade all" time and
// limiter, and the output and cue output devices. Neither the safety lock nor what sounds belongs to it.
// Plain data: the board file's reader and writer and the main window's
// forms fill it and read it back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SlotLevels.h"
#include "SlotTable.h"

struct BoardSlot {
  std::string WavePath;  // full path; empty = no sound
  std::string Caption;   // as the play button shows it; empty = none
  int16_t Channel = 0;   // 0 to 7
  // The three play options as play flags (PlayClearQueue, PlayHighPriority,
  // PlayLruChannel); no other bit.
  uint32_t Flags = DefaultPlayFlags;
  bool Loop = false;                // the slot's loop box is checked
  float LevelDb = 0.0f;             // MixLevelMin to MixLevelMax, or MixLevelOff
  uint32_t FadeMs = DefaultFadeMs;  // FadeMinMs to FadeMaxMs

  bool operator==(const BoardSlot&) const = default;
};

struct Board {
  // Slot i as start-up gives it: channel i, default options, nothing else.
  std::array<BoardSlot, SlotCount> Slots = DefaultSlots();
  int16_t TimedSlot = -1;                 // -1 = none, else 0 to 7
  uint16_t LoopDelayMs = LoopDelayMinMs;  // 100 to 60000, whole tenths of a second
  int16_t Rate = 11;                      // rate code: 11, 22 or 44
  int16_t Channels = 1;                   // 1 mono, 2 stereo
  float MasterDb = 0.0f;                  // as a slot's level
  uint32_t FadeAllMs = DefaultFadeMs;     // FadeMinMs to FadeMaxMs
  bool Limiter = false;
  // The output devices by stable name (see OutputChoice.h): "" = the
  // server's default; the cue output only while CueOn.
  std::string OutputDevice;
  bool CueOn = false;
  std::string CueDevice;

  bool operator==(const Board&) const = default;

  static std::array<BoardSlot, SlotCount> DefaultSlots() {
    std::array<BoardSlot, SlotCount> defaults{};
    for (int i = 0; i < SlotCount; ++i) defaults[i].Channel = static_cast<int16_t>(i);
    return defaults;
  }
};

// The play options a board keeps, out of a slot's play flags.
inline constexpr uint32_t BoardOptionFlags = PlayClearQueue | PlayHighPriority | PlayLruChannel;
