// A board's temporary files that a killed save left behind are removed at
// the next load or save of that board once they are a minute old; a save
// under way (a younger one), other boards' and other names are kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BoardFile.h"

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path, int secondsAgo) {
  std::ofstream(path) << "{\"jingler_board\": 1, \"mixer\": {\"rate";  // half a board
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
}

TEST(BoardTemporaries, StaleOnesGoAtTheNextLoadOrSave) {
  const std::function<void(const std::string&)> uses[] = {
      [](const std::string& board) { EXPECT_EQ(WriteBoardFile(board, Board{}), ""); },
      [](const std::string& board) { EXPECT_TRUE(ReadBoardFile(board, nullptr)); },
  };
  for (const auto& use : uses) {
    const fs::path dir =
        fs::temp_directory_path() / ("jingler-temporaries-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string board = (dir / "show.jingler").string();
    ASSERT_EQ(WriteBoardFile(board, Board{}), "");
    Touch(dir / ".show.jingler.a1B2c3", 61);     // left by a killed save
    Touch(dir / ".show.jingler.Zz9yY8", 3600);   // and one long ago
    Touch(dir / ".show.jingler.Qq1Rr2", 5);      // a save under way
    Touch(dir / ".other.jingler.a1B2c3", 3600);  // another board's
    Touch(dir / ".show.jingler.a1B2c", 3600);    // not what a save names
    Touch(dir / ".show.jingler.a1B2c3d", 3600);
    fs::create_directory(dir / ".show.jingler.Dir123");
    fs::last_write_time(dir / ".show.jingler.Dir123",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::create_symlink(board, dir / ".show.jingler.Link12");

    use(board);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
      left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".other.jingler.a1B2c3", ".show.jingler.Dir123",
                                              ".show.jingler.Link12", ".show.jingler.Qq1Rr2",
                                              ".show.jingler.a1B2c", ".show.jingler.a1B2c3d",
                                              "show.jingler"}));
    fs::remove_all(dir);
  }
}

}  // namespace
