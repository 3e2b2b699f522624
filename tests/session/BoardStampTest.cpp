// When a board file counts as changed since it was read or written: other
// bytes do; the same bytes rewritten, or a file gone, do not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "BoardFile.h"

namespace fs = std::filesystem;

namespace {

// Every row starts from a freshly written board. The stamp from writing and the one from reading
// must agree before the change, and must both give the same answer after it.
TEST(BoardStamp, ChangedOnlyWhenTheBytesDiffer) {
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> meanwhile;
    bool changed;
  } rows[] = {
      {"untouched", [](const fs::path&) {}, false},
      {"the same bytes written anew",
       [](const fs::path& p) {
         // The copy put in place is a different file with the same content, so a new inode or time
         // alone must not count as a change.
         fs::copy_file(p, p.string() + ".new");
         fs::rename(p.string() + ".new", p);
       },
       false},
      {"removed", [](const fs::path& p) { fs::remove(p); }, false},
      {"one byte other, same size and inode",
       [](const fs::path& p) {
         const auto time = fs::last_write_time(p);
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         // Byte 0 is the opening brace and byte 1 the newline. A space there keeps the size and is
         // still valid JSON, so only the bytes tell.
         f.seekp(1);
         f.put(' ');  // the newline after the opening brace
         // Closing first matters: a write flushed later would set the file's time anew.
         f.close();
         fs::last_write_time(p, time + std::chrono::nanoseconds(1));
       },
       true},
      {"another board saved over it",
       [](const fs::path& p) {
         Board other;
         other.Slots[0].Loop = true;
         EXPECT_EQ(WriteBoardFile(p.string(), other), "");
       },
       true},
  };
  // The process id keeps test runs at the same time off each other's file.
  const fs::path board =
      fs::temp_directory_path() / ("jingler-stamp-" + std::to_string(::getpid()) + ".jingler");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BoardStamp written;
    ASSERT_EQ(WriteBoardFile(board.string(), Board{}, &written), "");
    const std::optional<LoadedBoard> read = ReadBoardFile(board.string(), nullptr);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Stamp.ChangedSince(written)) << "what was written is what is read";
    row.meanwhile(board);
    EXPECT_EQ(BoardStamp::Of(board.string(), BoardMaxBytes).ChangedSince(written), row.changed);
    EXPECT_EQ(BoardStamp::Of(board.string(), BoardMaxBytes).ChangedSince(read->Stamp), row.changed);
  }
  fs::remove(board);
}

}  // namespace
