// The OSC address space, read and written with liblo's message codec:
//
//   /jingler/play i          slot 1 to 8, as its digit key
//   /jingler/quiet           QUIET!, as Ctrl
//   /jingler/loop i T|F      check or uncheck slot i's loop box, as a click
//   /jingler/loop i i        the same with 1 or 0, for senders without T/F
//   /jingler/state           answered with /jingler/slot and /jingler/locked
//   /jingler/subscribe       the same answers at every change, for a lease
//   /jingler/level i f       slot 1 to 8's level in dB (-inf: off), as its fader
//   /jingler/master f        the master level in dB
//   /jingler/fade i          slot 1 to 8's Fade button
//   /jingler/fadeall         "Fade all"
//
//   /jingler/slot i s s f    slot 1 to 8, caption, state name, seconds left
//   /jingler/locked T|F      the safety lock
//   /jingler/slotlevel i f   slot 1 to 8's level in dB, -inf for off (after
//                            /jingler/locked, one per slot; an answer's
//                            address is never a command's)
//
// Any thread: nothing here keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "RemoteCommand.h"
#include "SlotReport.h"

// Why a packet was not taken. Counted, never answered.
enum class OscIgnored : uint8_t {
  None,
  Malformed,  // not a well-formed OSC message (bundles included)
  Oversized,  // longer than MaxOscPacket
  UnknownAddress,
  WrongArguments,  // wrong number or types of arguments
  SlotOutOfRange,  // a slot number other than 1 to 8
};
inline constexpr int OscIgnoredKinds = 6;

// "malformed", "oversized", "unknown address", ... for the stderr summary.
const char* OscIgnoredName(OscIgnored why);

// Every message of the address space fits in far less; a controller that
// sends more is sending something else.
inline constexpr size_t MaxOscPacket = 512;

// Reads one UDP payload. On None, `*command` is the command it carries.
OscIgnored ParseOscPacket(const uint8_t* data, size_t size, RemoteCommand* command);

// The answers to /jingler/state, in order: slots 1 to 8, the lock, then the
// eight slots' levels.
std::vector<std::vector<uint8_t>> StateMessages(const StateReport& report);

// One message built with liblo, for tests and tools: `types` as lo_send
// takes them, limited to "i", "f", "s", "T", "F" with the values in order.
std::vector<uint8_t> OscMessage(const char* address, const char* types,
                                const std::vector<int>& ints,
                                const std::vector<const char*>& strings = {},
                                const std::vector<float>& floats = {});
