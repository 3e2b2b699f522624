// Guards a save against changes that another program (another Jingler on
// the same board, an editor) made to the board file since this program
// last read or wrote it: the write over such a file is asked first, with
// the way to save under another name instead. UI thread.
#pragma once

#include <string>

#include "BoardStamp.h"

class BoardGuard {
 public:
  enum class Choice { Write, SaveElsewhere, Cancel };

  // The board at `path` was just read or written, as `stamp` says.
  void Remember(const std::string& path, const BoardStamp& stamp);

  // Before a write over `path`: Write at once when it is not the board
  // remembered or its file is as this program left it; else what the
  // operator chose when asked.
  Choice BeforeWrite(const std::string& path) const;

 private:
  std::string path_;  // as written, made absolute and normal
  BoardStamp stamp_;
};
