// The operator's words for files that could not be loaded.
#include <gtest/gtest.h>

#include "WaveLoadMessage.h"

namespace {

// Looks for the slot, path and reason inside the messages by substring, so other wording around
// those pieces can change without failing here.
TEST(WaveLoadMessage, NamesTheSlotTheFileAndTheReason) {
  // Slot indexes count from 0 but the operator's text counts from 1, so index 2 must read "Slot
  // 3".
  const std::string one = WaveLoadMessage({2, "/show/cues/bell.wav", "it holds no sound"});
  EXPECT_NE(one.find("Slot 3"), std::string::npos) << one;
  EXPECT_NE(one.find("/show/cues/bell.wav"), std::string::npos) << one;
  EXPECT_NE(one.find("it holds no sound"), std::string::npos) << one;

  EXPECT_EQ(SessionReloadMessage({}), "");
  const std::string two = SessionReloadMessage(
      {{0, "/a.wav", "the file does not exist"}, {7, "/b.wav", "it is empty"}});
  EXPECT_NE(two.find("Slot 1: /a.wav (the file does not exist)"), std::string::npos) << two;
  EXPECT_NE(two.find("Slot 8: /b.wav (it is empty)"), std::string::npos) << two;
  const std::string noReason = WaveLoadMessage({0, "/a.wav", ""});
  EXPECT_NE(noReason.find("no reason"), std::string::npos) << noReason;

  // rfind from position 0 can match only at the very start, so a result of 0 means the title
  // begins with the word.
  for (size_t count : {1u, 2u}) EXPECT_EQ(WaveLoadTitle(count).rfind("Jingler", 0), 0u);
}

}  // namespace
