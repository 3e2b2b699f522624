/*
 * Turns typed words into a RemoteCommand and a command back into its line of text. Parsing picks a
 * branch by verb and exact word count, then leaves slots and levels to shared helpers, which fill
 * the command or explain the refusal. The writing side uses forms the parser reads, such as slots
 * counted from 1 and "off" for silence.
 */
#include "CommandWords.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace {

// "1" to "8" only: no sign, no leading zero, no trailing text.
bool SlotWord(const std::string& word, RemoteCommand* command, std::string* why) {
  if (word.size() != 1 || word[0] < '1' || word[0] > '0' + RemoteSlotCount) {
    *why = "the slot must be 1 to 8, not '" + word + "'";
    return false;
  }
  // Slots are spoken from 1 and stored from 0: "3" becomes 2, and CommandLineOf adds the 1 back.
  command->Slot = static_cast<int8_t>(word[0] - '1');
  return true;
}

// A level in dB as a plain decimal ("-20", "+3.5", "0") or "off"; nothing
// after it, no exponent, no "inf" or "nan".
bool DbWord(const std::string& word, RemoteCommand* command, std::string* why) {
  if (word == "off") {
    command->Db = -std::numeric_limits<float>::infinity();
    return true;
  }
  const size_t sign = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  // The character check stops what from_chars alone would let by: "inf", "nan", and "+-5", whose
  // plus is skipped below. It passes "1.2.3", which is refused because parsing ends before the
  // last character.
  const bool plain = word.size() > sign &&
                     word.find_first_not_of(".0123456789", sign) == std::string::npos;
  // from_chars takes a minus sign but no plus.
  const char* begin = word.data() + (word[0] == '+' ? 1 : 0);
  const char* end = word.data() + word.size();
  float db = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, db, std::chars_format::fixed);
  if (!plain || ec != std::errc() || ptr != end) {
    *why = "the level must be a number of dB or off, not '" + word + "'";
    return false;
  }
  command->Db = db;
  return true;
}

std::string DbText(float db) {
  if (std::isinf(db) && db < 0) return "off";
  // Fixed, as DbWord reads it: the shortest form could be 1e-10.
  char text[64];
  // The longest fixed form of a finite float, a tiny one with its leading zeros, stays under 64
  // characters, so the result's error code isn't checked.
  const auto end = std::to_chars(text, text + sizeof text, db, std::chars_format::fixed).ptr;
  return std::string(text, end);
}

}  // namespace

// The command is reset first, but Kind and other fields may already be set when a later word is
// refused, so its contents count only when this returns true. A known verb with the wrong number
// of words falls through to the list of commands.
bool ParseCommandWords(const std::vector<std::string>& words, RemoteCommand* command,
                       std::string* why) {
  *command = {};
  const std::string verb = words.empty() ? std::string() : words[0];
  if (verb == "play" && words.size() == 2) {
    command->Kind = CommandKind::Play;
    return SlotWord(words[1], command, why);
  }
  if (verb == "quiet" && words.size() == 1) {
    command->Kind = CommandKind::Quiet;
    return true;
  }
  if (verb == "loop" && words.size() == 3) {
    command->Kind = CommandKind::Loop;
    if (words[2] != "on" && words[2] != "off") {
      *why = "loop takes on or off, not '" + words[2] + "'";
      return false;
    }
    command->On = words[2] == "on";
    return SlotWord(words[1], command, why);
  }
  if (verb == "level" && words.size() == 3) {
    command->Kind = CommandKind::Level;
    // The slot is checked first, so "level 9 x" complains of the slot alone.
    return SlotWord(words[1], command, why) && DbWord(words[2], command, why);
  }
  if (verb == "master" && words.size() == 2) {
    command->Kind = CommandKind::Master;
    return DbWord(words[1], command, why);
  }
  if (verb == "fade" && words.size() == 2) {
    command->Kind = CommandKind::Fade;
    return SlotWord(words[1], command, why);
  }
  if (verb == "output" && words.size() == 2) {
    // "default" is the server's default device, as the window lists it.
    command->Kind = CommandKind::Output;
    // The default device is held as an empty name, which CommandLineOf writes as "default" again.
    if (command->SetName(words[1] == "default" ? std::string() : words[1])) return true;
    *why = "a device's name is at most 255 bytes long";
    return false;
  }
  if (verb == "pfl" && words.size() == 2) {
    command->Kind = CommandKind::Pfl;
    return SlotWord(words[1], command, why);
  }
  if (verb == "fadeall" && words.size() == 1) {
    command->Kind = CommandKind::FadeAll;
    return true;
  }
  *why =
      "the commands are: play N, quiet, loop N on|off, level N DB|off, master DB|off, fade N, "
      "fadeall,"
      " output NAME|default, pfl N"
      " (N = 1 to 8)";
  return false;
}

bool ParseCommandLine(const std::string& line, RemoteCommand* command, std::string* why) {
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(line);
  while (std::getline(in, word, ' ')) words.push_back(word);
  // Each single space separates, so "play  3" with two spaces yields an empty middle word, three
  // words in all, and is refused.
  return ParseCommandWords(words, command, why);
}

std::string CommandLineOf(const RemoteCommand& command) {
  const std::string slot = std::to_string(command.Slot + 1);
  switch (command.Kind) {
    case CommandKind::Play:
      return "play " + slot;
    case CommandKind::Loop:
      return "loop " + slot + (command.On ? " on" : " off");
    case CommandKind::Level:
      return "level " + slot + " " + DbText(command.Db);
    case CommandKind::Master:
      return "master " + DbText(command.Db);
    case CommandKind::Fade:
      return "fade " + slot;
    case CommandKind::FadeAll:
      return "fadeall";
    case CommandKind::Output:
      return "output " + std::string(command.Name[0] == '\0' ? "default" : command.Name);
    case CommandKind::Pfl:
      return "pfl " + slot;
    default:
      return "quiet";
  }
}
