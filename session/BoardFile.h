// A board file on disk: read whole within limits, written atomically.
// UI thread or any one thread at a time; each call does blocking file I/O
// of at most one megabyte.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Board.h"
#include "BoardFormat.h"
#include "BoardStamp.h"

// A board file is at most this large; anything larger is no board.
inline constexpr std::size_t BoardMaxBytes = 1024 * 1024;
inline constexpr const char* BoardSuffix = ".jingler";

// A board read from its file, its wave paths resolved (see BoardPaths).
struct LoadedBoard {
  Board Setup;
  // Per slot: why its wave is not to be loaded at all, in operator words
  // (its path names the board file itself); empty for every other slot.
  std::array<std::string, SlotCount> WaveProblems;
  std::vector<std::string> Notes;  // what the reader changed (BoardFormat)
  BoardStamp Stamp;                // the file as it was read
};

// Reads the board at `path`. Refuses, filling `error`, a file that is not
// there or cannot be read, a folder, a pipe or device, a file over
// BoardMaxBytes, and whatever ParseBoard refuses. Never blocks on a pipe.
// Removes the board's stale temporary files first (RemoveStaleTemporaries).
std::optional<LoadedBoard> ReadBoardFile(const std::string& path, BoardError* error);

// Writes `setup` as the board at `path` (a symlink is written through to its
// target): into a new file in the same folder, flushed to disk, then renamed
// over the old one, so the old file stays whole until the new one is
// complete. Returns "" on success, with the new file's stamp in `*written`
// when asked; else what failed in operator words; the old file is then
// unchanged and no temporary file is left. Removes the board's stale
// temporary files first.
std::string WriteBoardFile(const std::string& path, const Board& setup,
                           BoardStamp* written = nullptr);

// The temporary files a write of the board at `path` makes are named
// ".NAME.XXXXXX" beside it (NAME the board file's name). One a write killed
// midway left behind is removed here once it is older than StaleAfterSeconds
// (a write under way is far younger); only plain files of this user that
// match exactly. Returns how many were removed.
inline constexpr int StaleAfterSeconds = 60;
int RemoveStaleTemporaries(const std::string& path);

// The board's text for `setup` saved at `path` (its paths made relative to
// the board's folder where they lie inside it).
std::string BoardText(const std::string& path, const Board& setup);
