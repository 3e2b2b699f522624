// The board file's text: a UTF-8 JSON document that a person can read and
// diff. Layout (format 1):
//
//   {
//     "jingler_board": 1,
//     "mixer": {"rate_khz": 44, "stereo": true},
//     "timed_loop": {"slot": 3, "pause_ms": 12500},
//     "slots": [
//       {"slot": 1, "caption": "Intro", "wave": "waves/intro.wav",
//        "wave_absolute": "/home/op/show/waves/intro.wav",
//        "channel": 0, "queue": false, "priority": true, "next_channel": false,
//        "loop": false, "level_db": -6.5, "fade_ms": 3000},
//       ...
//     ],
//     "levels": {"master_db": 0, "fade_all_ms": 2000, "limiter": false}
//   }
//
// "jingler_board" is the format's major version; a reader refuses a larger
// one and ignores every field it does not know, so additions keep it. Slots
// are numbered 1 to 8 as the operator sees them; a slot left out is empty, a
// slot without "wave" has no sound. "timed_loop.slot" null means none.
// A level is in dB, null for off; a board without levels (one written before
// they were kept) plays at 0 dB with fade times of 2 s and the limiter off.
// "wave" is relative to the board's folder when the wave lies inside it, with
// "wave_absolute" beside it as a fallback; otherwise it is absolute alone.
//
// Pure text in, text out: no file is touched here (see BoardPaths for the
// paths, BoardFile for the file).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Board.h"

inline constexpr int BoardFormatVersion = 1;

// Where a slot's wave is kept in the file: `Relative` to the board's folder
// (empty when it lies outside), and the absolute path.
struct BoardWaveRef {
  std::string Relative;
  std::string Absolute;

  bool Empty() const { return Relative.empty() && Absolute.empty(); }
  bool operator==(const BoardWaveRef&) const = default;
};

// A board as its file holds it: the set-up with its wave paths still to be
// resolved (the slots' WavePath are empty; Waves says where each one is).
struct StoredBoard {
  Board Setup;
  std::array<BoardWaveRef, SlotCount> Waves;
  // What the reader changed to make the board sound, in operator words (a
  // caption cut to 12 characters, a pause brought into its range).
  std::vector<std::string> Notes;
};

// Why a board's text was refused, in operator words; Line and Column (from
// 1) where the JSON parser tells them, else 0.
struct BoardError {
  std::string Message;
  int Line = 0;
  int Column = 0;

  // The message with its place, as the operator is told it.
  std::string Text() const;
};

// Reads a board's text. On a refusal returns nullopt and fills `error`:
// not JSON, not a board, a newer format, a field of the wrong type, a slot
// number outside 1 to 8 or given twice, a channel outside 0 to 7, a rate
// other than 11, 22 or 44. A caption longer than 12 characters is cut as
// the slot editor cuts it, a pause outside 0.1 to 60.0 s is brought to
// the nearer end (and to whole tenths), a level above +12 dB to +12 dB (one
// below -60 dB is off) and a fade time outside 0.1 to 60 s to the nearer
// end; each such change adds a note. A level or time that is not a number
// is refused.
std::optional<StoredBoard> ParseBoard(std::string_view text, BoardError* error);

// The board's text; ParseBoard of it gives `board` back (without notes).
std::string FormatBoard(const StoredBoard& board);
