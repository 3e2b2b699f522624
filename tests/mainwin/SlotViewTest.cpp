// The texts a slot's controls carry, from the slot's state alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SlotView.h"

namespace {

// A pass of 2 s at 10 frames a second, `left` frames before its end.
SlotProgress Sounding(uint32_t left) { return {true, 20 - left, 20, 10}; }

// One row of the table: the state that goes in as a SlotView, and the six texts that must come
// out. Rows are brace lists filled by position, so a field added or moved here shifts the meaning
// of each row below.
struct TextsCase {
  // Also becomes the end of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  // Written in the rows as slot index, title, state, progress, path and milliseconds of pause
  // left. The index counts from 0 while the texts count from 1: index 2 reads "slot 3" and "key
  // 3".
  SlotView view;
  const char* stateName;
  // The first line names slot and key; a second one, after the line break, comes just when the
  // state has something to add, such as time left or a missing path.
  std::string hint;
  // Bare for a single pass, led by a symbol in both kinds of loop and by "pause" between timed
  // passes. Empty when there is neither a running sound nor a pause to count.
  std::string timeLeft;
  std::string playName;
  // "Sounding; " in front follows the progress, not the state: LoopingSilent has a looping state
  // but no progress, and goes without it.
  std::string playDescription;
  // The suffix follows the state alone; TimedLoop and TimedPause share one, since the timed loop
  // is running in both.
  std::string loopName;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextsCase. Without it a failure would print the row as raw bytes.
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class SlotTexts : public ::testing::TestWithParam<TextsCase> {};

// Runs once per row. The checks are EXPECT rather than ASSERT, so one wrong text does not hide the
// others of the same row.
TEST_P(SlotTexts, SayWhatTheSlotDoes) {
  const TextsCase& c = GetParam();
  // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
  EXPECT_STREQ(c.view.StateName(), c.stateName);
  EXPECT_EQ(c.view.PlayHint(), c.hint);
  EXPECT_EQ(c.view.TimeLeft(), c.timeLeft);
  EXPECT_EQ(c.view.PlayName(), c.playName);
  EXPECT_EQ(c.view.PlayDescription(), c.playDescription);
  EXPECT_EQ(c.view.LoopName(), c.loopName);
}

// Times come from frames left over frame rate: Sounding(14) stands at frame 6 of 20, and 14 / 10
// gives "0:01.4". The lambda at the end turns each row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    States, SlotTexts,
    ::testing::Values(TextsCase{"Empty",
                                {0, "", SlotState::Idle, {}, "", 0},
                                "idle",
                                "Play slot 1 (key 1)",
                                "",
                                "Slot 1 play, no sound",
                                "key 1 presses it",
                                "Slot 1 loop"},
                      TextsCase{"Idle",
                                {2, "Applause", SlotState::Idle, {}, "", 0},
                                "idle",
                                "Play slot 3 (key 3)",
                                "",
                                "Slot 3 play: Applause",
                                "key 3 presses it",
                                "Slot 3 loop"},
                      TextsCase{"Once",
                                {2, "Applause", SlotState::Once, Sounding(10), "", 0},
                                "once",
                                "Play slot 3 (key 3)\n0:01.0 left",
                                "0:01.0",
                                "Slot 3 play: Applause",
                                "Sounding; key 3 presses it",
                                "Slot 3 loop"},
                      // Rounded up: the last frame of 44.1 kHz, far less than a tenth,
                      // still reads a tenth, never "0:00.0".
                      TextsCase{"OnceLastSample",
                                {0, "Gong", SlotState::Once, {true, 44099, 44100, 44100}, "", 0},
                                "once",
                                "Play slot 1 (key 1)\n0:00.1 left",
                                "0:00.1",
                                "Slot 1 play: Gong",
                                "Sounding; key 1 presses it",
                                "Slot 1 loop"},
                      // Rounded up: the last frame still reads a tenth.
                      TextsCase{"OnceLastFrame",
                                {7, "Gong", SlotState::Once, Sounding(1), "", 0},
                                "once",
                                "Play slot 8 (key 8)\n0:00.1 left",
                                "0:00.1",
                                "Slot 8 play: Gong",
                                "Sounding; key 8 presses it",
                                "Slot 8 loop"},
                      TextsCase{"Looping",
                                {2, "Applause", SlotState::Looping, Sounding(14), "", 0},
                                "looping",
                                "Play slot 3 (key 3)\nLooping, 0:01.4 left in this pass",
                                "\u221e 0:01.4",
                                "Slot 3 play: Applause",
                                "Sounding; key 3 presses it",
                                "Slot 3 loop, looping"},
                      // A green box whose slot gave no sound (no wave) tells no time.
                      TextsCase{"LoopingSilent",
                                {2, "Applause", SlotState::Looping, {}, "", 0},
                                "looping",
                                "Play slot 3 (key 3)",
                                "",
                                "Slot 3 play: Applause",
                                "key 3 presses it",
                                "Slot 3 loop, looping"},
                      TextsCase{"Timed",
                                {2, "Applause", SlotState::TimedLoop, Sounding(4), "", 0},
                                "timed",
                                "Play slot 3 (key 3)\nTimed loop, 0:00.4 left in this pass",
                                "\u21bb 0:00.4",
                                "Slot 3 play: Applause",
                                "Sounding; key 3 presses it",
                                "Slot 3 loop, timed loop running"},
                      // The pause counts down in tenths, rounded up: 2301 ms left reads 2.4 s.
                      TextsCase{"Pausing",
                                {2, "Applause", SlotState::TimedPause, {}, "", 2301},
                                "pausing",
                                "Play slot 3 (key 3)\nTimed loop, next pass in 2.4 s",
                                "pause 2.4 s",
                                "Slot 3 play: Applause",
                                "key 3 presses it",
                                "Slot 3 loop, timed loop running"},
                      TextsCase{"Missing",
                                {4, "Jingle", SlotState::Missing, {}, "/show/jingle.wav", 0},
                                "missing",
                                "Play slot 5 (key 5)\nMissing: /show/jingle.wav",
                                "",
                                "Slot 5 play: Jingle",
                                "key 5 presses it",
                                "Slot 5 loop"},
                      TextsCase{"Loading",
                                {6, "Long", SlotState::Loading, {}, "/show/long.wav", 0},
                                "loading",
                                "Play slot 7 (key 7)\nLoading\u2026",
                                "",
                                "Slot 7 play: Long",
                                "key 7 presses it",
                                "Slot 7 loop"}),
    [](const auto& each) { return std::string(each.param.name); });

// A checked loop box gives Looping with or without sound, so sound tells Once from Idle just when
// neither loop applies. In the timed loop, sound outranks the pause: TimedPause needs a running
// pause and silence.
TEST(SlotStateOf, TheLoopBoxDecidesBeforeTheSound) {
  struct Row {
    // In the order of StateOf's parameters; the failure message prints them in that order too.
    bool looping, timed, sounding, pausing;
    SlotState state;
  };
  // All rows share one test, so the flags streamed after the check are what tells which row
  // failed. EXPECT lets the remaining rows run after a failure.
  for (const Row& r : {Row{false, false, false, false, SlotState::Idle},
                       Row{false, false, true, false, SlotState::Once},
                       Row{true, false, false, false, SlotState::Looping},
                       Row{true, false, true, false, SlotState::Looping},
                       Row{false, true, false, false, SlotState::TimedLoop},
                       Row{false, true, true, false, SlotState::TimedLoop},
                       Row{false, true, false, true, SlotState::TimedPause},
                       // The next pass has begun while the timer still runs.
                       Row{false, true, true, true, SlotState::TimedLoop}})
    EXPECT_EQ(SlotView::StateOf(r.looping, r.timed, r.sounding, r.pausing), r.state)
        << r.looping << r.timed << r.sounding << r.pausing;
}

}  // namespace
