/*
 * Turns UDP payloads into RemoteCommands and reports into OSC messages, with liblo doing the byte
 * work. ParseOscPacket copies the packet, has liblo decode it, then matches the address and the
 * exact type string before it reads an argument. In the other direction StateMessages builds its
 * list through OscMessage, which fills a liblo message from a type string and hands it to
 * Serialise.
 */
#include "OscCodec.h"

#include <lo/lo_lowlevel.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// Frees the message on each of ParseOscPacket's many returns. The argument pointers belong to the
// message and must not be used after it is gone.
struct MessageDeleter {
  void operator()(lo_message m) const { lo_message_free(m); }
};
using Message = std::unique_ptr<std::remove_pointer_t<lo_message>, MessageDeleter>;

// liblo gives the length first, so the buffer is made once at full size; `size` then comes back as
// the bytes written.
std::vector<uint8_t> Serialise(const Message& message, const char* address) {
  const size_t length = lo_message_length(message.get(), address);
  std::vector<uint8_t> bytes(length);
  size_t size = length;
  lo_message_serialise(message.get(), address, bytes.data(), &size);
  bytes.resize(size);
  return bytes;
}

// liblo's argument pointers point into the packet, aligned to four bytes;
// lo_arg wants eight (it holds doubles too), so the value is copied out.
int32_t Int32(const lo_arg* arg) {
  int32_t value;
  std::memcpy(&value, arg, sizeof value);
  return value;
}

// Slot numbers arrive as 1 to 8.
OscIgnored SlotArgument(const lo_arg* arg, RemoteCommand* command) {
  const int32_t slot = Int32(arg);
  // Checked before the narrowing to int8_t, where 257 would otherwise turn into slot 0. A valid 8
  // is stored as 7.
  if (slot < 1 || slot > RemoteSlotCount) return OscIgnored::SlotOutOfRange;
  command->Slot = static_cast<int8_t>(slot - 1);
  return OscIgnored::None;
}

// A level in dB; NaN is no level.
OscIgnored DbArgument(const lo_arg* arg, RemoteCommand* command) {
  float db;
  std::memcpy(&db, arg, sizeof db);
  // Only NaN is turned away: infinities pass, as -inf stands for off.
  if (std::isnan(db)) return OscIgnored::WrongArguments;
  command->Db = db;
  return OscIgnored::None;
}

}  // namespace

const char* OscIgnoredName(OscIgnored why) {
  switch (why) {
    case OscIgnored::None:
      return "none";
    case OscIgnored::Malformed:
      return "malformed";
    case OscIgnored::Oversized:
      return "oversized";
    case OscIgnored::UnknownAddress:
      return "unknown address";
    case OscIgnored::WrongArguments:
      return "wrong arguments";
    case OscIgnored::SlotOutOfRange:
      return "slot out of range";
  }
  // Reached only by a value outside the enum.
  return "malformed";
}

OscIgnored ParseOscPacket(const uint8_t* data, size_t size, RemoteCommand* command) {
  // Must come before the copy: OscListener passes the packet's full length, which can be more than
  // the bytes it has at `data`.
  if (size > MaxOscPacket) return OscIgnored::Oversized;
  // liblo reads from a buffer it may not write, but takes it as non-const.
  std::array<uint8_t, MaxOscPacket> copy;
  if (size > 0) std::memcpy(copy.data(), data, size);
  const char* path = size > 0 ? lo_get_path(copy.data(), static_cast<ssize_t>(size)) : nullptr;
  // A bundle starts with "#bundle", not with a slash, so it ends here as Malformed, as does an
  // empty packet.
  if (path == nullptr || path[0] != '/') return OscIgnored::Malformed;
  int result = 0;
  const Message message(lo_message_deserialise(copy.data(), size, &result));
  if (!message) return OscIgnored::Malformed;

  const std::string_view address(path);
  // liblo returns the types without their leading comma, so a message with no arguments gives an
  // empty string. An exact match of this string is what makes the argv reads below valid.
  const std::string_view types(lo_message_get_types(message.get()));
  lo_arg** argv = lo_message_get_argv(message.get());
  *command = {};
  if (address == "/jingler/play") {
    if (types != "i") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Play;
    return SlotArgument(argv[0], command);
  }
  if (address == "/jingler/loop") {
    command->Kind = CommandKind::Loop;
    // T and F carry no bytes in the packet; the type letter itself is the value.
    if (types == "iT" || types == "iF") {
      command->On = types[1] == 'T';
    } else if (types == "ii" && (Int32(argv[1]) == 0 || Int32(argv[1]) == 1)) {
      command->On = Int32(argv[1]) == 1;
    } else {
      return OscIgnored::WrongArguments;
    }
    return SlotArgument(argv[0], command);
  }
  if (address == "/jingler/level") {
    if (types != "if") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Level;
    // The level is checked before the slot: NaN for slot 9 counts as WrongArguments, not
    // SlotOutOfRange.
    const OscIgnored db = DbArgument(argv[1], command);
    return db != OscIgnored::None ? db : SlotArgument(argv[0], command);
  }
  if (address == "/jingler/master") {
    if (types != "f") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Master;
    return DbArgument(argv[0], command);
  }
  if (address == "/jingler/output") {
    if (types != "s") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Output;
    // A name that SetName does not accept is counted as a wrong argument.
    return command->SetName(&argv[0]->s) ? OscIgnored::None : OscIgnored::WrongArguments;
  }
  if (address == "/jingler/pfl") {
    if (types != "i") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Pfl;
    return SlotArgument(argv[0], command);
  }
  if (address == "/jingler/fade") {
    if (types != "i") return OscIgnored::WrongArguments;
    command->Kind = CommandKind::Fade;
    return SlotArgument(argv[0], command);
  }
  struct Plain {
    std::string_view address;
    CommandKind kind;
  };
  static constexpr Plain plain[] = {{"/jingler/quiet", CommandKind::Quiet},
                                    {"/jingler/state", CommandKind::State},
                                    {"/jingler/subscribe", CommandKind::Subscribe},
                                    {"/jingler/fadeall", CommandKind::FadeAll}};
  // These take no arguments at all: /jingler/quiet with an "i" is WrongArguments, not an unknown
  // address.
  for (const Plain& p : plain) {
    if (address != p.address) continue;
    if (!types.empty()) return OscIgnored::WrongArguments;
    command->Kind = p.kind;
    return OscIgnored::None;
  }
  return OscIgnored::UnknownAddress;
}

// With 8 slots this gives 19 messages: 8 slots, the lock, 8 levels and the two devices. The slots
// are numbered from 1 here, the reverse of SlotArgument.
std::vector<std::vector<uint8_t>> StateMessages(const StateReport& report) {
  std::vector<std::vector<uint8_t>> messages;
  for (int i = 0; i < RemoteSlotCount; ++i) {
    const SlotReport& slot = report.Slots[i];
    messages.push_back(OscMessage("/jingler/slot", "issf", {i + 1},
                                  {slot.Caption.c_str(), RemoteSlotStateName(slot.State)},
                                  {slot.SecondsLeft}));
  }
  messages.push_back(OscMessage("/jingler/locked", report.Locked ? "T" : "F", {}));
  for (int i = 0; i < RemoteSlotCount; ++i)
    messages.push_back(
        OscMessage("/jingler/slotlevel", "if", {i + 1}, {}, {report.Slots[i].LevelDb}));
  // "" is the default device; a cue output that is not chosen is false.
  messages.push_back(OscMessage("/jingler/outputdevice", "s", {}, {report.Outputs.Device.c_str()}));
  // The type tells the two cases apart: an empty string is a chosen default device, F is no cue
  // output.
  messages.push_back(report.Outputs.CueOn ? OscMessage("/jingler/cuedevice", "s", {},
                                                       {report.Outputs.CueDevice.c_str()})
                                          : OscMessage("/jingler/cuedevice", "F", {}));
  return messages;
}

// Each value list has its own cursor, moved only by its own letter. "issf" takes ints[0],
// strings[0], strings[1], floats[0]; T and F take nothing. A list shorter than its letters makes
// at() throw std::out_of_range.
std::vector<uint8_t> OscMessage(const char* address, const char* types,
                                const std::vector<int>& ints,
                                const std::vector<const char*>& strings,
                                const std::vector<float>& floats) {
  const Message message(lo_message_new());
  size_t nextInt = 0, nextString = 0, nextFloat = 0;
  for (const char* t = types; *t != '\0'; ++t) {
    switch (*t) {
      case 'i':
        lo_message_add_int32(message.get(), ints.at(nextInt++));
        break;
      case 'f':
        lo_message_add_float(message.get(), floats.at(nextFloat++));
        break;
      case 's':
        lo_message_add_string(message.get(), strings.at(nextString++));
        break;
      case 'T':
        lo_message_add_true(message.get());
        break;
      case 'F':
        lo_message_add_false(message.get());
        break;
      // Other letters are skipped and use up no value.
      default:
        break;
    }
  }
  return Serialise(message, address);
}
