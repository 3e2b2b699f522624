// Where a board keeps its waves, so that a show survives a move: a wave in
// the board's folder tree is kept relative to that folder, with its absolute
// path as a fallback; a wave elsewhere is kept absolute. The folder is the
// board file's own after every symlink is resolved, so a board reached
// through a linked folder (or a linked board file) finds its waves beside
// the real file.
#pragma once

#include <string>

#include "BoardFormat.h"

// The folder a board's relative paths start from: the real folder of
// `boardPath` (of its nearest existing part when the file does not exist
// yet), without a trailing "/".
std::string BoardFolder(const std::string& boardPath);

// How a slot's wave at `wavePath` (absolute) is kept in a board whose folder
// is `boardFolder`. The wave need not exist.
BoardWaveRef StoreWavePath(const std::string& wavePath, const std::string& boardFolder);

// The wave a kept reference names now: the relative path from `boardFolder`
// when that file exists, else the absolute one when it exists. When neither
// does, the path where the wave was looked for first (the relative one when
// there is one), so that the slot names it as missing.
std::string ResolveWavePath(const BoardWaveRef& wave, const std::string& boardFolder);

// True when `wavePath` and `boardPath` name the same file.
bool SameFile(const std::string& wavePath, const std::string& boardPath);
