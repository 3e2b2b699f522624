// What a board file was when this program last read or wrote it: its
// identity (device and inode), size, modification time and a hash of its
// bytes. Saving compares the file with it, so that changes another program
// (another Jingler on the same board, an editor) made since are not lost
// silently. UI thread or any one thread at a time; Of reads the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct BoardStamp {
  bool Exists = false;
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint64_t Size = 0;
  int64_t ModifiedNs = 0;
  uint64_t Hash = 0;

  // The stamp of the open file `fd` whose bytes are `text`.
  static BoardStamp OfOpenFile(int fd, std::string_view text);
  // The stamp of the file at `path` now (a symlink followed), of its first
  // `maxBytes` + 1 bytes: past a board's largest size a file is no board of
  // ours any more, and its size tells it apart all the same. One that does
  // not exist, or cannot be read, has Exists false.
  static BoardStamp Of(const std::string& path, size_t maxBytes);

  // Whether the file's contents differ from those this stamp was taken of:
  // the same inode, size and time are taken as the same file unread; else
  // the bytes decide, so that a file rewritten with the same bytes is not
  // news. A file gone since is no change to lose.
  bool ChangedSince(const BoardStamp& then) const;
};
