// The operator's words for files that could not be loaded.
#include <gtest/gtest.h>

#include "WaveLoadMessage.h"

namespace {

// Checks the wording that tells the operator which wave files failed to load. A failure holds a
// slot counted from zero, a path and a reason, and the builders turn one or several of them into
// text. The tests search that text for fixed fragments, so the wording around them may change, and
// a failed search prints the whole text.
TEST(WaveLoadMessage, NamesTheSlotTheFileAndTheReason) {
  const std::string one = WaveLoadMessage({2, "/show/cues/bell.wav", "it holds no sound"});
  EXPECT_NE(one.find("Slot 3"), std::string::npos) << one;
  EXPECT_NE(one.find("/show/cues/bell.wav"), std::string::npos) << one;
  EXPECT_NE(one.find("it holds no sound"), std::string::npos) << one;

  // An empty list of failures gives an empty string, with no heading left over.
  EXPECT_EQ(SessionReloadMessage({}), "");
  const std::string two = SessionReloadMessage(
      {{0, "/a.wav", "the file does not exist"}, {7, "/b.wav", "it is empty"}});
  EXPECT_NE(two.find("Slot 1: /a.wav (the file does not exist)"), std::string::npos) << two;
  EXPECT_NE(two.find("Slot 8: /b.wav (it is empty)"), std::string::npos) << two;
  // An empty reason must be put into words too.
  const std::string noReason = WaveLoadMessage({0, "/a.wav", ""});
  EXPECT_NE(noReason.find("no reason"), std::string::npos) << noReason;

  // Searching backwards from position 0 can match only at the start, so 0 means the title begins
  // with this word.
  for (size_t count : {1u, 2u}) EXPECT_EQ(WaveLoadTitle(count).rfind("Jingler", 0), 0u);
}

// One slot is worded as one, several as several: no "This ... Those" mix.
TEST(WaveLoadMessage, OneAndSeveralAreWordedApart) {
  const std::vector<WaveLoadFailure> one = {{0, "/a.wav", "it is empty"}};
  const std::vector<WaveLoadFailure> two = {{0, "/a.wav", "it is empty"},
                                            {7, "/b.wav", "it is empty"}};
  struct Row {
    const char* name;
    std::string text;
    // The search is case sensitive and the spaces count: " its " is not found inside a longer
    // word.
    std::vector<std::string> want, never;
  } rows[] = {
      {"reload, one",
       SessionReloadMessage(one),
       {"This wave file", "That slot keeps its file but"},
       {"These", "Those", "their"}},
      {"reload, two",
       SessionReloadMessage(two),
       {"These wave files", "Those slots keep their files but"},
       {"This ", "That ", " its "}},
      {"board, one",
       BoardLoadMessage("show", one, {}),
       {"This slot's wave file", "That slot keeps its file and caption"},
       {"These", "Those", "their"}},
      {"board, two",
       BoardLoadMessage("show", two, {}),
       {"These slots' wave files", "Those slots keep their files and captions"},
       {"This ", "That ", " its "}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::string& w : row.want)
      EXPECT_NE(row.text.find(w), std::string::npos) << w << "\n" << row.text;
    for (const std::string& w : row.never)
      EXPECT_EQ(row.text.find(w), std::string::npos) << w << "\n" << row.text;
  }
}

}  // namespace
