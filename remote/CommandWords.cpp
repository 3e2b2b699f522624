/*
 * Translates between command words and RemoteCommand in both directions. A line is split into
 * words, the verb is matched together with its exact word count, and the slot is checked last, so
 * a failed parse can leave the command partly filled.
 */
#include "CommandWords.h"

#include <sstream>

namespace {

// "1" to "8" only: no sign, no leading zero, no trailing text.
bool SlotWord(const std::string& word, RemoteCommand* command, std::string* why) {
  if (word.size() != 1 || word[0] < '1' || word[0] > '0' + RemoteSlotCount) {
    *why = "the slot must be 1 to 8, not '" + word + "'";
    return false;
  }
  // Slots count from 0 inside: "8" is stored as 7, and CommandLineOf adds the 1 back.
  command->Slot = static_cast<int8_t>(word[0] - '1');
  return true;
}

}  // namespace

bool ParseCommandWords(const std::vector<std::string>& words, RemoteCommand* command,
                       std::string* why) {
  *command = {};
  // An empty list gives an empty verb, which matches nothing and ends at the list of commands.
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
  *why = "the commands are: play N, quiet, loop N on|off (N = 1 to 8)";
  return false;
}

bool ParseCommandLine(const std::string& line, RemoteCommand* command, std::string* why) {
  std::vector<std::string> words;
  std::string word;
  // Each space ends a word, so a doubled space yields an empty one: "play  3" becomes three words
  // and is refused, while one trailing space adds none.
  std::istringstream in(line);
  while (std::getline(in, word, ' ')) words.push_back(word);
  return ParseCommandWords(words, command, why);
}

std::string CommandLineOf(const RemoteCommand& command) {
  const std::string slot = std::to_string(command.Slot + 1);
  switch (command.Kind) {
    case CommandKind::Play: return "play " + slot;
    case CommandKind::Loop: return "loop " + slot + (command.On ? " on" : " off");
    default: return "quiet";
  }
}
