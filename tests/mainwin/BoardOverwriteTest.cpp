// Two keepers on one board, as two Jinglers would be: each saves over the
// file only as it left it; the one that saves second, over the other's
// changes, is asked, and its answer decides what is on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "BoardFile.h"
#include "BoardKeeper.h"
#include "MainWindowFixture.h"
#include "TUserInput.h"
#include "TestWaves.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* Question = "The board was changed by another program. Overwrite it?";

class BoardOverwrite : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    dir_ = fs::path(TestDir()) / "overwrite";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    board_ = (dir_ / "show.jingler").string();
    TUserInput::AnswerQuestions([this](const std::string& text) {
      questions_.push_back(text);
      return answer_;
    });
  }
  void TearDown() override {
    TUserInput::AnswerQuestions(nullptr);
    TUserInput::AnswerFileDialogs(nullptr);
    MainWindowTest::TearDown();
  }
  // The save dialogs answer `paths` in turn.
  void SaveAs(BoardKeeper& keeper, std::vector<std::string> paths) {
    auto left = std::make_shared<std::vector<std::string>>(std::move(paths));
    TUserInput::AnswerFileDialogs([left](const TOpenDialog&) -> std::optional<std::string> {
      if (left->empty()) return std::nullopt;
      std::string next = left->front();
      left->erase(left->begin());
      return next;
    });
    keeper.Save();
  }
  static std::optional<bool> LoopOnDisk(const std::string& path) {
    const std::optional<LoadedBoard> board = ReadBoardFile(path, nullptr);
    if (!board) return std::nullopt;
    return board->Setup.Slots[0].Loop;
  }

  fs::path dir_;
  std::string board_;
  int answer_ = 2;
  std::vector<std::string> questions_;
};

TEST_F(BoardOverwrite, TheSecondToSaveIsAskedAndItsAnswerHolds) {
  struct Row {
    const char* name;
    int answer;         // Overwrite, Save As..., Cancel
    bool secondOnDisk;  // the board holds the second keeper's change
    bool savedElsewhere;
  } rows[] = {
      {"overwrite", 0, true, false},
      {"save as", 1, false, true},
      {"cancel", 2, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(board_);
    questions_.clear();
    answer_ = row.answer;
    BoardKeeper& first = *W().Boards;
    BoardKeeper second(W());
    SetLoop(0, false);
    SaveAs(first, {board_});
    ASSERT_TRUE(second.LoadFile(board_));
    WaitForLoads();

    // The first saves its change over the file as it left it: not asked.
    SetLoop(0, true);
    SaveAs(first, {board_});
    EXPECT_TRUE(questions_.empty());
    ASSERT_EQ(LoopOnDisk(board_), true);

    // The second's change goes over the first's only if it says so.
    SetLoop(0, false);
    const std::string elsewhere = (dir_ / (std::string(row.name) + ".jingler")).string();
    SaveAs(second, {board_, elsewhere});
    EXPECT_EQ(questions_, std::vector<std::string>{Question});
    EXPECT_EQ(LoopOnDisk(board_), !row.secondOnDisk);
    EXPECT_EQ(fs::exists(elsewhere), row.savedElsewhere);
    if (row.savedElsewhere) {
      EXPECT_EQ(LoopOnDisk(elsewhere), false);
    }
  }
}

TEST_F(BoardOverwrite, AFileAsLeftOrRewrittenWithTheSameBytesIsNotAsked) {
  SaveAs(*W().Boards, {board_});
  SetLoop(0, true);
  SaveAs(*W().Boards, {board_});
  // Another program writes the very same bytes (a new inode and time).
  const std::string copy = board_ + ".copy";
  fs::copy_file(board_, copy);
  fs::rename(copy, board_);
  SaveAs(*W().Boards, {board_});
  // A file gone since has no changes to lose.
  fs::remove(board_);
  SaveAs(*W().Boards, {board_});
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(LoopOnDisk(board_), true);
}

}  // namespace
