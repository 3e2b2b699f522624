// The texts a slot's controls carry, from the slot's state alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "SlotView.h"

namespace {

// A pass of 2 s at 10 frames a second, `left` frames before its end.
SlotProgress Sounding(uint32_t left) { return {true, 20 - left, 20, 10}; }

struct TextsCase {
  const char* name;
  SlotView view;
  const char* stateName;
  std::string hint;
  std::string playName;
  std::string playDescription;
  std::string loopName;
};
void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class SlotTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(SlotTexts, SayWhatTheSlotDoes) {
  const TextsCase& c = GetParam();
  EXPECT_STREQ(c.view.StateName(), c.stateName);
  EXPECT_EQ(c.view.PlayHint(), c.hint);
  EXPECT_EQ(c.view.PlayName(), c.playName);
  EXPECT_EQ(c.view.PlayDescription(), c.playDescription);
  EXPECT_EQ(c.view.LoopName(), c.loopName);
}

INSTANTIATE_TEST_SUITE_P(
    States, SlotTexts,
    ::testing::Values(
        TextsCase{"Empty", {0, "", SlotState::Idle, {}, ""}, "idle", "", "Slot 1 play, no sound",
                  "key 1 presses it", "Slot 1 loop"},
        TextsCase{"Idle", {2, "Applause", SlotState::Idle, {}, ""}, "idle", "", "Slot 3 play: Applause",
                  "key 3 presses it", "Slot 3 loop"},
        TextsCase{"Once", {2, "Applause", SlotState::Once, Sounding(10), ""}, "once", "0:01.0 left",
                  "Slot 3 play: Applause", "Sounding; key 3 presses it", "Slot 3 loop"},
        // Rounded up: the last frame still reads a tenth.
        TextsCase{"OnceLastFrame", {7, "Gong", SlotState::Once, Sounding(1), ""}, "once", "0:00.1 left",
                  "Slot 8 play: Gong", "Sounding; key 8 presses it", "Slot 8 loop"},
        TextsCase{"Looping", {2, "Applause", SlotState::Looping, Sounding(14), ""}, "looping",
                  "Looping, 0:01.4 left in this pass", "Slot 3 play: Applause",
                  "Sounding; key 3 presses it", "Slot 3 loop, looping"},
        // A green box whose slot gave no sound (no wave) tells no time.
        TextsCase{"LoopingSilent", {2, "Applause", SlotState::Looping, {}, ""}, "looping", "",
                  "Slot 3 play: Applause", "key 3 presses it", "Slot 3 loop, looping"},
        TextsCase{"Timed", {2, "Applause", SlotState::TimedLoop, Sounding(4), ""}, "timed",
                  "Timed loop, 0:00.4 left in this pass", "Slot 3 play: Applause",
                  "Sounding; key 3 presses it", "Slot 3 loop, timed loop running"},
        TextsCase{"Missing", {4, "Jingle", SlotState::Missing, {}, "/show/jingle.wav"}, "missing",
                  "Missing: /show/jingle.wav", "Slot 5 play: Jingle", "key 5 presses it", "Slot 5 loop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlotStateOf, TheLoopBoxDecidesBeforeTheSound) {
  struct Row {
    bool looping, timed, sounding;
    SlotState state;
  };
  for (const Row& r : {Row{false, false, false, SlotState::Idle}, Row{false, false, true, SlotState::Once},
                       Row{true, false, false, SlotState::Looping}, Row{true, false, true, SlotState::Looping},
                       Row{false, true, false, SlotState::TimedLoop},
                       Row{false, true, true, SlotState::TimedLoop}})
    EXPECT_EQ(SlotView::StateOf(r.looping, r.timed, r.sounding), r.state)
        << r.looping << r.timed << r.sounding;
}

}  // namespace
