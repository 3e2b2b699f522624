#include "BoardFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "CaptionRule.h"
#include "DeviceName.h"

using nlohmann::json;
// Written in the documented order of fields, for a person reading it.
using nlohmann::ordered_json;

namespace {

// A field that is there but unfit: the board is refused with these words.
struct Refusal {
  std::string message;
};

// Slots are counted from 0 in the code and from 1 for the operator: index 0 is "slot 1".
std::string SlotName(int i) { return "slot " + std::to_string(i + 1); }

// Returns nullptr only for a field that is absent. One that is there as null gives a pointer to
// that null, so the typed readers below refuse it instead of using their fallback. The pointer
// leads into `object` and lasts no longer than it.
const json* Field(const json& object, const char* name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Builds messages such as: slot 3: "channel" should be a whole number.
[[noreturn]] void Refuse(const std::string& where, const char* name, const char* want) {
  throw Refusal{where + ": \"" + name + "\" should be " + want};
}

// The named field as a whole number, or `fallback` when it is not there.
int64_t WholeNumber(const json& object, const char* name, const std::string& where,
                    int64_t fallback) {
  const json* value = Field(object, name);
  if (value == nullptr) return fallback;
  // Past every integer type the parser keeps it as a float.
  if (value->is_number_float() && std::fabs(value->get<double>()) >= 0x1p63)
    throw Refusal{where + ": \"" + name + "\" is too large"};
  if (!value->is_number_integer()) Refuse(where, name, "a whole number");
  if (value->is_number_unsigned()) {
    const auto u = value->get<uint64_t>();
    return u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
  }
  return value->get<int64_t>();
}

// The named whole number as the file has it, for messages: a value past
// int64_t is kept whole by the parser, though WholeNumber clamps it.
std::string Shown(const json& object, const char* name) {
  const json* value = Field(object, name);
  return value == nullptr ? std::string() : value->dump();
}

bool Flag(const json& object, const char* name, const std::string& where, bool fallback) {
  const json* value = Field(object, name);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) Refuse(where, name, "true or false");
  return value->get<bool>();
}

std::string Text(const json& object, const char* name, const std::string& where) {
  const json* value = Field(object, name);
  if (value == nullptr) return {};
  if (!value->is_string()) Refuse(where, name, "a text");
  return value->get<std::string>();
}

// A level in dB: a number, or null for off; `fallback` when not there.
float Level(const json& object, const char* name, const std::string& where, float fallback,
            std::vector<std::string>& notes) {
  const json* value = Field(object, name);
  if (value == nullptr) return fallback;
  if (value->is_null()) return MixLevelOff;
  if (!value->is_number()) Refuse(where, name, "a number of dB, or null for off");
  const double db = value->get<double>();
  if (db < MixLevelMin) return MixLevelOff;
  if (db > MixLevelMax) {
    notes.push_back("The level of " + where + " was above +12 dB; it is now +12 dB.");
    return MixLevelMax;
  }
  return static_cast<float>(db);
}

// A fade time in milliseconds, brought into FadeMinMs..FadeMaxMs.
uint32_t FadeTime(const json& object, const char* name, const std::string& where,
                  std::vector<std::string>& notes) {
  const int64_t ms = WholeNumber(object, name, where, DefaultFadeMs);
  const int64_t kept = std::clamp<int64_t>(ms, FadeMinMs, FadeMaxMs);
  if (kept != ms) {
    notes.push_back("The fade time of " + where + " of " + std::to_string(ms) +
                    " ms is outside 0.1 to 60 seconds; it is now " + std::to_string(kept) + " ms.");
  }
  return static_cast<uint32_t>(kept);
}

// A level as the file keeps it: null for off, else the shortest decimal that
// reads back as the same float ("-12.3", not the double nearest -12.3f).
ordered_json LevelValue(float db) {
  if (db < MixLevelMin) return nullptr;
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, db).ptr;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  return shortest;
}

// A device's stable name; "" (the default device) when it is not there, or
// with a note when it is no name a device can have.
std::string DeviceName(const json& object, const char* name, std::vector<std::string>& notes) {
  const std::string device = Text(object, name, "the outputs");
  if (DeviceNameUsable(device)) return device;
  notes.push_back(std::string("The outputs' \"") + name +
                  "\" is not a device's name (too long, or with control characters); the default "
                  "device plays instead.");
  return {};
}

// A missing group reads as an empty one, so its fields take their fallbacks without a special case
// in the caller. The empty object is static because a reference to it is returned.
const json& Object(const json& object, const char* name, const std::string& where) {
  static const json empty = json::object();
  const json* value = Field(object, name);
  if (value == nullptr) return empty;
  if (!value->is_object()) Refuse(where, name, "a group of fields in { }");
  return *value;
}

// Line and column, from 1, of the byte at `offset` (0-based).
void PlaceOf(std::string_view text, size_t offset, int* line, int* column) {
  *line = 1;
  *column = 1;
  // Columns count characters, not bytes: a UTF-8 continuation byte (binary 10xxxxxx) adds nothing.
  // In "é}" the brace is at offset 2, after the two bytes of é, and gets column 2.
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++*line;
      *column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++*column;
    }
  }
}

// nlohmann's words after its "[json.exception...] " tag and its own place.
std::string ParserWords(const std::string& what) {
  std::string words = what;
  const auto tag = words.find("] ");
  if (tag != std::string::npos) words = words.substr(tag + 2);
  const auto colon = words.find(": ");
  if (words.rfind("parse error", 0) == 0 && colon != std::string::npos)
    words = words.substr(colon + 2);
  return words;
}

void ReadSlot(const json& entry, size_t position, StoredBoard& board,
              std::array<bool, SlotCount>& seen) {
  const std::string where = "entry " + std::to_string(position + 1) + " of \"slots\"";
  if (!entry.is_object()) throw Refusal{where + " should be a group of fields in { }"};
  if (Field(entry, "slot") == nullptr) throw Refusal{where + " has no \"slot\" number"};
  const int64_t number = WholeNumber(entry, "slot", where, 0);
  if (number < 1 || number > SlotCount) {
    throw Refusal{where + ": slot " + Shown(entry, "slot") + " is not one of 1 to 8"};
  }
  const int i = static_cast<int>(number - 1);
  if (seen[i]) throw Refusal{SlotName(i) + " is given twice"};
  seen[i] = true;
  const std::string name = SlotName(i);

  BoardSlot& slot = board.Setup.Slots[i];
  const int64_t channel = WholeNumber(entry, "channel", name, i);
  if (channel < 0 || channel >= MixChannelCount) {
    throw Refusal{name + ": channel " + Shown(entry, "channel") + " is not one of 0 to 7"};
  }
  slot.Channel = static_cast<int16_t>(channel);
  const bool queue = Flag(entry, "queue", name, false);
  const bool priority = Flag(entry, "priority", name, true);
  const bool nextChannel = Flag(entry, "next_channel", name, false);
  slot.Flags = (queue ? 0u : PlayClearQueue) | (priority ? PlayHighPriority : 0u) |
               (nextChannel ? PlayLruChannel : 0u);
  slot.Loop = Flag(entry, "loop", name, false);
  slot.LevelDb = Level(entry, "level_db", name, 0.0f, board.Notes);
  slot.FadeMs = FadeTime(entry, "fade_ms", name, board.Notes);

  std::string caption = Text(entry, "caption", name);
  if (CaptionChars(caption) > MaxCaptionChars) {
    caption = FirstCaptionChars(caption, MaxCaptionChars);
    board.Notes.push_back("The caption of " + name +
                          " was longer than 12 characters; it is now \"" + caption + "\".");
  }
  // Twelve spaces are the slot editor's mark for no caption.
  if (caption == std::string(MaxCaptionChars, ' ')) caption.clear();
  slot.Caption = caption;

  BoardWaveRef& wave = board.Waves[i];
  const std::string stored = Text(entry, "wave", name);
  const std::string absolute = Text(entry, "wave_absolute", name);
  if (!stored.empty() && stored.front() == '/') {
    wave.Absolute = stored;
  } else {
    wave.Relative = stored;
    wave.Absolute = absolute;
  }
  if (!absolute.empty() && absolute.front() != '/') {
    throw Refusal{name + ": \"wave_absolute\" should be a path from the root, starting with /"};
  }
}

void ReadBoard(const json& document, StoredBoard& board) {
  if (!document.is_object() || Field(document, "jingler_board") == nullptr) {
    throw Refusal{"this is not a Jingler board (it has no \"jingler_board\" format number)"};
  }
  const int64_t version = WholeNumber(document, "jingler_board", "the board", 0);
  if (version > BoardFormatVersion) {
    throw Refusal{"it was written by a newer Jingler (board format " +
                  Shown(document, "jingler_board") + "); this Jingler reads board format " +
                  std::to_string(BoardFormatVersion) + " only"};
  }
  if (version < 1)
    throw Refusal{"its format number " + Shown(document, "jingler_board") +
                  " is not a board format"};

  const json& mixer = Object(document, "mixer", "the board");
  const int64_t rate = WholeNumber(mixer, "rate_khz", "the mixer settings", 11);
  if (rate != 11 && rate != 22 && rate != 44) {
    throw Refusal{"the mixer rate " + Shown(mixer, "rate_khz") + " kHz is not one of 11, 22 or 44"};
  }
  board.Setup.Rate = static_cast<int16_t>(rate);
  board.Setup.Channels = Flag(mixer, "stereo", "the mixer settings", false) ? 2 : 1;

  const json& timed = Object(document, "timed_loop", "the board");
  const json* timedSlot = Field(timed, "slot");
  if (timedSlot != nullptr && !timedSlot->is_null()) {
    const int64_t number = WholeNumber(timed, "slot", "the timed loop", 0);
    if (number < 1 || number > SlotCount) {
      throw Refusal{"the timed loop's slot " + Shown(timed, "slot") + " is not one of 1 to 8"};
    }
    board.Setup.TimedSlot = static_cast<int16_t>(number - 1);
  }
  const int64_t pause = WholeNumber(timed, "pause_ms", "the timed loop", LoopDelayMinMs);
  int64_t kept = pause < LoopDelayMinMs   ? LoopDelayMinMs
                 : pause > LoopDelayMaxMs ? LoopDelayMaxMs
                                          : pause;
  kept = (kept + 50) / 100 * 100;
  if (kept > LoopDelayMaxMs) kept = LoopDelayMaxMs;
  if (kept != pause) {
    board.Notes.push_back("The timed-loop pause of " + Shown(timed, "pause_ms") +
                          " ms is outside 0.1 to 60.0 seconds or not in tenths; it is now " +
                          std::to_string(kept / 1000) + "." + std::to_string(kept / 100 % 10) +
                          " s.");
  }
  board.Setup.LoopDelayMs = static_cast<uint16_t>(kept);

  const json& levels = Object(document, "levels", "the board");
  board.Setup.MasterDb = Level(levels, "master_db", "the master", 0.0f, board.Notes);
  board.Setup.FadeAllMs = FadeTime(levels, "fade_all_ms", "\"Fade all\"", board.Notes);
  board.Setup.Limiter = Flag(levels, "limiter", "the levels", false);

  const json& outputs = Object(document, "outputs", "the board");
  board.Setup.OutputDevice = DeviceName(outputs, "device", board.Notes);
  const json* cue = Field(outputs, "cue_device");
  board.Setup.CueOn = cue != nullptr && !cue->is_null();
  if (board.Setup.CueOn) board.Setup.CueDevice = DeviceName(outputs, "cue_device", board.Notes);

  const json* slots = Field(document, "slots");
  if (slots == nullptr) return;
  if (!slots->is_array()) throw Refusal{"\"slots\" should be a list in [ ]"};
  std::array<bool, SlotCount> seen{};
  for (size_t k = 0; k < slots->size(); ++k) ReadSlot((*slots)[k], k, board, seen);
}

}  // namespace

std::string BoardError::Text() const {
  // Lines count from 1, so 0 marks a refusal without a place: those from ReadBoard, and number
  // errors from the parser.
  if (Line == 0) return Message;
  return Message + " (line " + std::to_string(Line) + ", column " + std::to_string(Column) + ")";
}

std::optional<StoredBoard> ParseBoard(std::string_view text, BoardError* error) {
  BoardError ignored;
  if (error == nullptr) error = &ignored;
  *error = {};
  json document;
  try {
    document = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    error->Message = "it is not a board file: " + ParserWords(e.what());
    // The parser counts the bytes it read, the faulty one included.
    PlaceOf(text, e.byte > 0 ? e.byte - 1 : 0, &error->Line, &error->Column);
    return std::nullopt;
  } catch (const json::exception& e) {
    // A number too large for any type, and the like: no place is given.
    error->Message = "it is not a board file: " + ParserWords(e.what());
    return std::nullopt;
  }
  // Filled step by step, but handed out only when the whole document has passed; a refusal halfway
  // drops it.
  StoredBoard board;
  try {
    ReadBoard(document, board);
  } catch (const Refusal& r) {
    error->Message = r.message;
    return std::nullopt;
  }
  return board;
}

std::string FormatBoard(const StoredBoard& board) {
  const Board& setup = board.Setup;
  ordered_json slots = ordered_json::array();
  for (int i = 0; i < SlotCount; ++i) {
    const BoardSlot& slot = setup.Slots[i];
    const BoardWaveRef& wave = board.Waves[i];
    ordered_json entry = ordered_json::object();
    entry["slot"] = i + 1;
    entry["caption"] = slot.Caption;
    if (!wave.Relative.empty()) {
      entry["wave"] = wave.Relative;
      if (!wave.Absolute.empty()) entry["wave_absolute"] = wave.Absolute;
    } else if (!wave.Absolute.empty()) {
      entry["wave"] = wave.Absolute;
    }
    entry["channel"] = slot.Channel;
    entry["queue"] = (slot.Flags & PlayClearQueue) == 0;
    entry["priority"] = (slot.Flags & PlayHighPriority) != 0;
    entry["next_channel"] = (slot.Flags & PlayLruChannel) != 0;
    entry["loop"] = slot.Loop;
    entry["level_db"] = LevelValue(slot.LevelDb);
    entry["fade_ms"] = slot.FadeMs;
    slots.push_back(std::move(entry));
  }
  ordered_json document = ordered_json::object();
  document["jingler_board"] = BoardFormatVersion;
  document["mixer"] = {{"rate_khz", setup.Rate}, {"stereo", setup.Channels == 2}};
  ordered_json timed = ordered_json::object();
  timed["slot"] = setup.TimedSlot >= 0 ? ordered_json(setup.TimedSlot + 1) : ordered_json(nullptr);
  timed["pause_ms"] = setup.LoopDelayMs;
  document["timed_loop"] = std::move(timed);
  document["slots"] = std::move(slots);
  ordered_json levels = ordered_json::object();
  levels["master_db"] = LevelValue(setup.MasterDb);
  levels["fade_all_ms"] = setup.FadeAllMs;
  levels["limiter"] = setup.Limiter;
  document["levels"] = std::move(levels);
  ordered_json outputs = ordered_json::object();
  outputs["device"] = setup.OutputDevice;
  outputs["cue_device"] = setup.CueOn ? ordered_json(setup.CueDevice) : ordered_json(nullptr);
  document["outputs"] = std::move(outputs);
  // Invalid UTF-8 (a caption from elsewhere) is replaced, never a throw.
  return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}
