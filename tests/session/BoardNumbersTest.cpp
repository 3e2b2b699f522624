// Numbers that a board's messages quote are the ones in the file, however
// large, or are called too large when no integer type holds them.
#include <gtest/gtest.h>

#include <string>

#include "BoardFormat.h"

namespace {

struct Case {
  const char* board;
  const char* said;  // in the refusal, or in the one note when the board loads
};

TEST(BoardNumbers, AreQuotedAsTheFileHasThem) {
  const Case cases[] = {
      {R"({"jingler_board": 1, "timed_loop": {"pause_ms": 18446744073709551615}})",
       "pause of 18446744073709551615 ms"},
      {R"({"jingler_board": 1, "timed_loop": {"pause_ms": 9223372036854775808}})",
       "pause of 9223372036854775808 ms"},
      {R"({"jingler_board": 18446744073709551615})", "board format 18446744073709551615)"},
      {R"({"jingler_board": 1, "mixer": {"rate_khz": 12345678901234567890}})",
       "the mixer rate 12345678901234567890 kHz"},
      {R"({"jingler_board": 1, "slots": [{"slot": 18446744073709551615}]})",
       "slot 18446744073709551615 is not"},
      {R"({"jingler_board": 1, "slots": [{"slot": 1, "channel": -9223372036854775808}]})",
       "channel -9223372036854775808 is not"},
      {R"({"jingler_board": 1, "timed_loop": {"slot": 99999999999999999999999}})",
       "\"slot\" is too large"},
      {R"({"jingler_board": 1, "timed_loop": {"pause_ms": -1e300}})", "\"pause_ms\" is too large"},
  };
  for (const Case& c : cases) {
    BoardError error;
    const std::optional<StoredBoard> board = ParseBoard(c.board, &error);
    std::string said = error.Text();
    if (board) {
      ASSERT_EQ(board->Notes.size(), 1u) << c.board;
      said = board->Notes[0];
    }
    EXPECT_NE(said.find(c.said), std::string::npos) << c.board << "\n  said: " << said;
  }
}

}  // namespace
