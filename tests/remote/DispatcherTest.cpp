// The remote commands from the wire to the window: OSC packets and control
// lines read against the address space, the lock and dialog rules, and the
// answers to /jingler/state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CommandDispatcher.h"
#include "CommandWords.h"
#include "FakeWindow.h"
#include "OscCodec.h"

namespace {

// Copies by the string's length and not up to a NUL, so a string built with an explicit count
// keeps its zero bytes. The bundle row needs that: its 16 bytes are "#bundle", eight NULs and a
// final 1.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One row of the packet table. With any verdict but None the test dispatches nothing, so such a
// row can only expect "" in `call`. With None, "" means the command is carried out without a call
// recorded by the window, as for state and subscribe.
struct PacketCase {
  const char* name;
  std::vector<uint8_t> packet;
  OscIgnored ignored;
  const char* call;  // what the unlocked window sees, "" for nothing
};

void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }

class OscPackets : public testing::TestWithParam<PacketCase> {};

// Runs a packet through the parser and, if it is accepted, on through the dispatcher into a fresh
// FakeWindow. Slots count from one on the wire and from zero in the window: an argument of 8 for
// /jingler/play is expected back as "press 7".
TEST_P(OscPackets, ReachTheWindowAsTheirKeyOrClick) {
  const PacketCase& c = GetParam();
  RemoteCommand command;
  // Has to end the test on a mismatch: if the parser turned the packet down against expectation,
  // `command` need not hold anything fit to dispatch.
  ASSERT_EQ(ParseOscPacket(c.packet.data(), c.packet.size(), &command), c.ignored);
  FakeWindow window;
  if (c.ignored == OscIgnored::None) {
    EXPECT_EQ(DispatchCommand(command, window).What, DispatchOutcome::CarriedOut);
  }
  const std::string seen = window.calls.empty() ? "" : window.calls.front();
  EXPECT_EQ(seen, c.call);
  // Together with the front entry compared above, this pins the whole list: a second call after
  // the right first one would otherwise pass unseen.
  EXPECT_LE(window.calls.size(), 1u);
}

// The address alone is the nine bytes of "/jingler/" plus MaxOscPacket more, so the packet exceeds
// the limit whatever that is set to. Its address is unknown as well, yet the table expects
// Oversized: the size takes precedence.
std::vector<uint8_t> Oversized() {
  std::string address = "/jingler/" + std::string(MaxOscPacket, 'x');
  return OscMessage(address.c_str(), "", {});
}

// A well-formed message cut short by four bytes.
std::vector<uint8_t> Truncated() {
  std::vector<uint8_t> bytes = OscMessage("/jingler/play", "i", {2});
  // The whole message is 24 bytes: 16 for the padded address, 4 for the type tags, 4 for the int.
  // Cutting it to 20 removes exactly the int while the tags still announce it, and keeps the
  // length a multiple of four, so poor alignment cannot be what gets it turned down.
  bytes.resize(bytes.size() - 4);
  return bytes;
}

// The lists after the type tags hold the ints, the strings and the floats, in that order. T and F
// carry their value in the tag, so "iT" comes with a single int. A loop's flag may also be an int
// of 0 or 1; 2 is refused. A level must be a float: minus infinity is accepted, NaN and an int are
// not. The row names become part of the test names, so they must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, OscPackets,
    testing::Values(
        PacketCase{"play_1", OscMessage("/jingler/play", "i", {1}), OscIgnored::None, "press 0"},
        PacketCase{"play_8", OscMessage("/jingler/play", "i", {8}), OscIgnored::None, "press 7"},
        PacketCase{"quiet", OscMessage("/jingler/quiet", "", {}), OscIgnored::None, "quiet"},
        PacketCase{"loop_true", OscMessage("/jingler/loop", "iT", {3}), OscIgnored::None,
                   "loop 2 on"},
        PacketCase{"loop_false", OscMessage("/jingler/loop", "iF", {3}), OscIgnored::None,
                   "loop 2 off"},
        PacketCase{"loop_int_1", OscMessage("/jingler/loop", "ii", {4, 1}), OscIgnored::None,
                   "loop 3 on"},
        PacketCase{"loop_int_0", OscMessage("/jingler/loop", "ii", {4, 0}), OscIgnored::None,
                   "loop 3 off"},
        PacketCase{"state", OscMessage("/jingler/state", "", {}), OscIgnored::None, ""},
        PacketCase{"subscribe", OscMessage("/jingler/subscribe", "", {}), OscIgnored::None, ""},
        PacketCase{"level_2", OscMessage("/jingler/level", "if", {2}, {}, {-20.0f}),
                   OscIgnored::None, "level 1 -20"},
        PacketCase{"level_off", OscMessage("/jingler/level", "if", {8}, {}, {-INFINITY}),
                   OscIgnored::None, "level 7 -inf"},
        PacketCase{"master", OscMessage("/jingler/master", "f", {}, {}, {-3.5f}), OscIgnored::None,
                   "master -3.5"},
        PacketCase{"fade_3", OscMessage("/jingler/fade", "i", {3}), OscIgnored::None, "fade 2"},
        PacketCase{"fadeall", OscMessage("/jingler/fadeall", "", {}), OscIgnored::None, "fade all"},
        PacketCase{"output", OscMessage("/jingler/output", "s", {}, {"house"}), OscIgnored::None,
                   "output 'house'"},
        PacketCase{"output_default", OscMessage("/jingler/output", "s", {}, {""}), OscIgnored::None,
                   "output ''"},
        PacketCase{"pfl_4", OscMessage("/jingler/pfl", "i", {4}), OscIgnored::None, "pfl 3"},
        PacketCase{"output_int", OscMessage("/jingler/output", "i", {1}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"output_none", OscMessage("/jingler/output", "", {}), OscIgnored::WrongArguments,
                   ""},
        PacketCase{"output_too_long",
                   OscMessage("/jingler/output", "s", {}, {std::string(256, 'a').c_str()}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"pfl_9", OscMessage("/jingler/pfl", "i", {9}), OscIgnored::SlotOutOfRange, ""},
        PacketCase{"pfl_string", OscMessage("/jingler/pfl", "s", {}, {"1"}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"cue_answer_address", OscMessage("/jingler/cuedevice", "s", {}, {"x"}),
                   OscIgnored::UnknownAddress, ""},
        PacketCase{"level_slot_9", OscMessage("/jingler/level", "if", {9}, {}, {0.0f}),
                   OscIgnored::SlotOutOfRange, ""},
        PacketCase{"level_nan", OscMessage("/jingler/level", "if", {2}, {}, {NAN}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"level_int_db", OscMessage("/jingler/level", "ii", {2, -20}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"level_no_db", OscMessage("/jingler/level", "i", {2}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"master_int", OscMessage("/jingler/master", "i", {0}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"master_nan", OscMessage("/jingler/master", "f", {}, {}, {NAN}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"fade_float", OscMessage("/jingler/fade", "f", {}, {}, {2.0f}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"fade_0", OscMessage("/jingler/fade", "i", {0}), OscIgnored::SlotOutOfRange, ""},
        PacketCase{"fade_two", OscMessage("/jingler/fade", "ii", {2, 3}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"level_extra", OscMessage("/jingler/level", "iff", {2}, {}, {-20.0f, 1.0f}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"fadeall_with_arg", OscMessage("/jingler/fadeall", "i", {1}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"level_answer_address", OscMessage("/jingler/slotlevel", "if", {1}, {}, {0.0f}),
                   OscIgnored::UnknownAddress, ""},
        PacketCase{"play_0", OscMessage("/jingler/play", "i", {0}), OscIgnored::SlotOutOfRange, ""},
        PacketCase{"play_9", OscMessage("/jingler/play", "i", {9}), OscIgnored::SlotOutOfRange, ""},
        PacketCase{"play_negative", OscMessage("/jingler/play", "i", {-1}),
                   OscIgnored::SlotOutOfRange, ""},
        PacketCase{"loop_slot_9", OscMessage("/jingler/loop", "iT", {9}),
                   OscIgnored::SlotOutOfRange, ""},
        PacketCase{"play_float", OscMessage("/jingler/play", "f", {}, {}, {2.0f}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"play_string", OscMessage("/jingler/play", "s", {}, {"2"}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"play_none", OscMessage("/jingler/play", "", {}), OscIgnored::WrongArguments,
                   ""},
        PacketCase{"play_two", OscMessage("/jingler/play", "ii", {2, 3}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"quiet_with_arg", OscMessage("/jingler/quiet", "i", {1}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"loop_int_2", OscMessage("/jingler/loop", "ii", {3, 2}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"loop_no_flag", OscMessage("/jingler/loop", "i", {3}),
                   OscIgnored::WrongArguments, ""},
        PacketCase{"unknown", OscMessage("/jingler/stop", "", {}), OscIgnored::UnknownAddress, ""},
        PacketCase{"answer_address", OscMessage("/jingler/slot", "i", {1}),
                   OscIgnored::UnknownAddress, ""},
        PacketCase{"prefix_only", OscMessage("/jingler", "", {}), OscIgnored::UnknownAddress, ""},
        PacketCase{"wildcard", OscMessage("/jingler/*", "", {}), OscIgnored::UnknownAddress, ""},
        PacketCase{"empty", {}, OscIgnored::Malformed, ""},
        PacketCase{"text", Bytes("play 2\n"), OscIgnored::Malformed, ""},
        PacketCase{"truncated", Truncated(), OscIgnored::Malformed, ""},
        PacketCase{"bundle", Bytes(std::string("#bundle\0\0\0\0\0\0\0\0\1", 16)),
                   OscIgnored::Malformed, ""},
        PacketCase{"oversized", Oversized(), OscIgnored::Oversized, ""}),
    [](const testing::TestParamInfo<PacketCase>& each) { return std::string(each.param.name); });

// One row of the rules table. The command is built by hand and goes straight to the dispatcher,
// past the parser, so its slot is already counted from zero. `call` is the single call expected,
// or "" when the window must record none.
struct RuleCase {
  const char* name;
  RemoteCommand command;
  bool locked;
  bool editing;  // an editing dialog is open
  DispatchOutcome outcome;
  const char* call;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class LockAndDialog : public testing::TestWithParam<RuleCase> {};

TEST_P(LockAndDialog, RefuseWhereTheKeyOrClickIs) {
  const RuleCase& c = GetParam();
  FakeWindow window;
  window.locked = c.locked;
  window.editing = c.editing;
  // The whole outcome is compared, reason text included, so a command refused on the wrong ground
  // fails too: a loop under both lock and dialog has to name the dialog.
  EXPECT_EQ(DispatchCommand(c.command, window), c.outcome);
  // Compares the entire list, which catches a refused command that acted all the same. The test on
  // call[0] turns "" into an empty list; putting it in a vector directly would give a list of one
  // empty string, which does not equal an empty one.
  EXPECT_EQ(window.calls,
            c.call[0] ? std::vector<std::string>{c.call} : std::vector<std::string>{});
}

// The fields are the kind, the slot from zero, the on flag, the level in dB and the device name.
// Commands without a slot carry -1. So Play3 has slot 2 and shows up as "press 2".
const RemoteCommand Play3{CommandKind::Play, 2, false};
const RemoteCommand Quiet{CommandKind::Quiet, -1, false};
const RemoteCommand Loop3On{CommandKind::Loop, 2, true};
const RemoteCommand State{CommandKind::State, -1, false};
const RemoteCommand Level3{CommandKind::Level, 2, false, -20.0f};
const RemoteCommand Master{CommandKind::Master, -1, false, 6.0f};
const RemoteCommand Fade3{CommandKind::Fade, 2, false};
const RemoteCommand OutputHouse{CommandKind::Output, -1, false, 0, "house"};
// Begins with the escape character, since the hex escape ends at the bracket.
// FakeWindow::ChooseOutput returns false for a name with that character, and the dispatcher has to
// turn this into a refusal.
const RemoteCommand OutputEscape{CommandKind::Output, -1, false, 0, "\x1b[2J"};
const RemoteCommand Pfl3{CommandKind::Pfl, 2, false};
const RemoteCommand FadeAll{CommandKind::FadeAll, -1, false};
// A value-initialised outcome must equal that of a command carried out, with no reason given; the
// rows below rely on it for their successes.
const DispatchOutcome Done{};
const DispatchOutcome LockedOut{DispatchOutcome::Refused, "the safety lock is on"};
const DispatchOutcome DialogUp{DispatchOutcome::Refused, "a dialog is open in Jingler"};

// The rows fix which rule wins. When lock and dialog both apply, the loop is refused for the
// dialog, so that takes precedence. Quiet and state pass both. Under the lock alone the loop is
// refused, while plays, levels, fades, the output and pre-listening go through.
INSTANTIATE_TEST_SUITE_P(
    Table, LockAndDialog,
    testing::Values(RuleCase{"play_unlocked", Play3, false, false, Done, "press 2"},
                    RuleCase{"play_locked", Play3, true, false, Done, "press 2"},
                    RuleCase{"quiet_locked", Quiet, true, false, Done, "quiet"},
                    RuleCase{"loop_unlocked", Loop3On, false, false, Done, "loop 2 on"},
                    RuleCase{"loop_locked", Loop3On, true, false, LockedOut, ""},
                    RuleCase{"play_editing", Play3, false, true, DialogUp, ""},
                    RuleCase{"loop_editing", Loop3On, false, true, DialogUp, ""},
                    // The panic acts under any dialog.
                    RuleCase{"quiet_editing", Quiet, false, true, Done, "quiet"},
                    RuleCase{"quiet_editing_locked", Quiet, true, true, Done, "quiet"},
                    RuleCase{"loop_editing_locked", Loop3On, true, true, DialogUp, ""},
                    RuleCase{"state_dialog_locked", State, true, true, Done, ""},
                    // Levels and fades are allowed under the lock, as plays are.
                    RuleCase{"level_locked", Level3, true, false, Done, "level 2 -20"},
                    RuleCase{"master_locked", Master, true, false, Done, "master 6"},
                    RuleCase{"fade_locked", Fade3, true, false, Done, "fade 2"},
                    RuleCase{"fadeall_locked", FadeAll, true, false, Done, "fade all"},
                    RuleCase{"level_editing", Level3, false, true, DialogUp, ""},
                    // So are the output's device and pre-listening.
                    RuleCase{"output_locked", OutputHouse, true, false, Done, "output 'house'"},
                    RuleCase{"pfl_locked", Pfl3, true, false, Done, "pfl 2"},
                    RuleCase{"output_editing", OutputHouse, false, true, DialogUp, ""},
                    RuleCase{"pfl_editing", Pfl3, false, true, DialogUp, ""},
                    RuleCase{"output_no_name", OutputEscape, false, false,
                             DispatchOutcome{DispatchOutcome::Refused, "that is no device's name"},
                             ""},
                    RuleCase{"fadeall_editing", FadeAll, false, true, DialogUp, ""}),
    [](const testing::TestParamInfo<RuleCase>& each) { return std::string(each.param.name); });

// There is no lock and no dialog here, so the refusal has to come from SetLoopBox returning false.
// The fake records nothing in that case.
TEST(LockAndDialog, ADisabledLoopBoxIsRefused) {
  FakeWindow window;
  window.boxesEnabled = false;
  EXPECT_EQ(DispatchCommand(Loop3On, window),
            (DispatchOutcome{DispatchOutcome::Refused, "the loop box is disabled"}));
}

// Follows the state from the window through ReadStateReport into packets and back into text by
// Decoded. Slots are filled from zero and reported from one, so slots[4] is answered as slot 5.
// The last two keep their defaults and must come out as 'empty' with level 0. The levels form a
// block after the lock, which makes 8 + 1 + 8 + 2 = 19 answers in a fixed order.
TEST(StateAnswers, GiveEverySlotThenTheLock) {
  FakeWindow window;
  window.locked = true;
  window.slots[0] = {"HORN", RemoteSlotState::Playing, true, 1.5f};
  window.slots[1] = {"Applause", RemoteSlotState::Looping, true, 0.25f};
  window.slots[2] = {"", RemoteSlotState::Missing, false, 0};
  window.slots[3] = {"Bell", RemoteSlotState::Timed, false, 0};
  window.slots[4] = {"Idle one", RemoteSlotState::Idle, false, 0, -12.5f};
  window.slots[5] = {"Big", RemoteSlotState::Loading, false, 0, -INFINITY};
  window.outputs = {"house", true, "phones"};
  const std::vector<std::vector<uint8_t>> answers = StateMessages(ReadStateReport(window));
  std::vector<std::string> decoded;
  for (const auto& a : answers) decoded.push_back(Decoded(a));
  EXPECT_EQ(decoded,
            (std::vector<std::string>{
                "/jingler/slot 1 'HORN' 'playing' 1.5", "/jingler/slot 2 'Applause' 'looping' 0.25",
                "/jingler/slot 3 '' 'missing' 0", "/jingler/slot 4 'Bell' 'timed' 0",
                "/jingler/slot 5 'Idle one' 'idle' 0", "/jingler/slot 6 'Big' 'loading' 0",
                "/jingler/slot 7 '' 'empty' 0", "/jingler/slot 8 '' 'empty' 0", "/jingler/locked T",
                "/jingler/slotlevel 1 0", "/jingler/slotlevel 2 0", "/jingler/slotlevel 3 0",
                "/jingler/slotlevel 4 0", "/jingler/slotlevel 5 -12.5", "/jingler/slotlevel 6 -inf",
                "/jingler/slotlevel 7 0", "/jingler/slotlevel 8 0", "/jingler/outputdevice 'house'",
                "/jingler/cuedevice 'phones'"}));
  // The default device is "", no cue output false.
  window.outputs = {};
  const std::vector<std::vector<uint8_t>> plain = StateMessages(ReadStateReport(window));
  // Must stop the test: size() is unsigned, so with fewer than two answers the index below would
  // wrap round to a huge number.
  ASSERT_GE(plain.size(), 2u);
  EXPECT_EQ(Decoded(plain[plain.size() - 2]), "/jingler/outputdevice ''");
  EXPECT_EQ(Decoded(plain.back()), "/jingler/cuedevice F");
}

// A change of either device is a change of state, for the subscribers.
TEST(StateAnswers, ADeviceChangeIsAChange) {
  StateReport before;
  StateReport after = before;
  after.Outputs.CueOn = true;
  EXPECT_FALSE(before.SameState(after));
  // Starts again from the unchanged report; with CueOn still set, the second check would pass even
  // if SameState left the device out.
  after = before;
  after.Outputs.Device = "house";
  EXPECT_FALSE(before.SameState(after));
}

struct LineCase {
  const char* line;
  bool ok;
  RemoteCommand command;
};

// Checks reading and writing together. An accepted line must give the expected command, and that
// command must be written back as the same text, so a row has to use the one spelling
// CommandLineOf produces. A level of -INFINITY is written "off" and the empty device name
// "default". Refused are, among others, a doubled space, a leading zero or plus sign, an exponent,
// and "nan" or "inf".
TEST(ControlLines, ReadAsTheSendCommands) {
  const LineCase cases[] = {
      {"play 1", true, {CommandKind::Play, 0, false}},
      {"play 8", true, {CommandKind::Play, 7, false}},
      {"quiet", true, {CommandKind::Quiet, -1, false}},
      {"loop 3 on", true, {CommandKind::Loop, 2, true}},
      {"loop 3 off", true, {CommandKind::Loop, 2, false}},
      {"level 2 -20", true, {CommandKind::Level, 1, false, -20.0f}},
      {"level 8 6.5", true, {CommandKind::Level, 7, false, 6.5f}},
      {"level 1 off", true, {CommandKind::Level, 0, false, -INFINITY}},
      {"master -3", true, {CommandKind::Master, -1, false, -3.0f}},
      {"fade 3", true, {CommandKind::Fade, 2, false}},
      {"fadeall", true, {CommandKind::FadeAll, -1, false}},
      {"output house", true, {CommandKind::Output, -1, false, 0, "house"}},
      {"output default", true, {CommandKind::Output, -1, false, 0, ""}},
      {"pfl 8", true, {CommandKind::Pfl, 7, false}},
      {"output", false, {}},
      {"output a b", false, {}},
      {"pfl 0", false, {}},
      {"output ", false, {}},
      {"pfl", false, {}},
      {"level 2", false, {}},
      {"level 9 -20", false, {}},
      {"level 2 loud", false, {}},
      {"level 2 -20dB", false, {}},
      {"level 2 1e3", false, {}},
      {"level 2 nan", false, {}},
      {"level 2 inf", false, {}},
      {"level 2 --3", false, {}},
      {"level 2 -", false, {}},
      {"master", false, {}},
      {"fade", false, {}},
      {"fade 0", false, {}},
      {"fadeall 1", false, {}},
      {"play 0", false, {}},
      {"play 9", false, {}},
      {"play 03", false, {}},
      {"play +3", false, {}},
      {"play", false, {}},
      {"play 3 4", false, {}},
      {"play  3", false, {}},
      {"quiet now", false, {}},
      {"loop 3", false, {}},
      {"loop 3 yes", false, {}},
      {"state", false, {}},
      {"", false, {}},
  };
  for (const LineCase& c : cases) {
    // Fresh for each line, so that a result or reason left from the row before cannot make this
    // one pass.
    RemoteCommand command;
    std::string why;
    EXPECT_EQ(ParseCommandLine(c.line, &command, &why), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(command, c.command) << c.line;
      EXPECT_EQ(CommandLineOf(command), c.line);
    } else {
      EXPECT_FALSE(why.empty()) << c.line;
    }
  }
}

}  // namespace
