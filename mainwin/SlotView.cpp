#include "SlotView.h"

#include <iterator>

namespace {

// One row per state, in the order of SlotState. In the texts, "%t" stands
// for the time left in the pass sounding; a text that needs it is empty
// while no pass sounds.
struct StateTexts {
  SlotState state;
  const char* name;
  const char* playHint;
  const char* loopSuffix;
};

constexpr StateTexts Table[] = {
    {SlotState::Idle, "idle", "", ""},
    {SlotState::Once, "once", "%t left", ""},
    {SlotState::Looping, "looping", "Looping, %t left in this pass", ", looping"},
    {SlotState::TimedLoop, "timed", "Timed loop, %t left in this pass", ", timed loop running"},
    {SlotState::Missing, "missing", "Missing: %p", ""},
};
static_assert(std::size(Table) == static_cast<size_t>(SlotState::Missing) + 1,
              "one row per state");

const StateTexts& TextsOf(SlotState state) {
  const StateTexts& row = Table[static_cast<size_t>(state)];
  return row.state == state ? row : Table[0];
}

std::string SlotName(int slot) { return "Slot " + std::to_string(slot + 1); }

// `text` with "%t" replaced by the time left; empty when the text needs a
// time and nothing sounds.
std::string Fill(const std::string& text, const SlotProgress& progress) {
  const size_t at = text.find("%t");
  if (at == std::string::npos) return text;
  if (!progress.Sounding) return "";
  return text.substr(0, at) + progress.TimeLeft() + text.substr(at + 2);
}

}  // namespace

SlotState SlotView::StateOf(bool looping, bool timed, bool sounding) {
  if (looping) return SlotState::Looping;
  if (timed) return SlotState::TimedLoop;
  return sounding ? SlotState::Once : SlotState::Idle;
}

const char* SlotView::StateName() const { return TextsOf(State).name; }

std::string SlotView::PlayHint() const {
  std::string hint = Fill(TextsOf(State).playHint, Progress);
  const size_t at = hint.find("%p");
  if (at != std::string::npos) hint.replace(at, 2, Path);
  return hint;
}

std::string SlotView::PlayName() const {
  return SlotName(Slot) + " play" + (Caption.empty() ? ", no sound" : ": " + Caption);
}

std::string SlotView::PlayDescription() const {
  return std::string(Progress.Sounding ? "Sounding; " : "") + "key " + std::to_string(Slot + 1) +
         " presses it";
}

std::string SlotView::LoopName() const { return SlotName(Slot) + " loop" + TextsOf(State).loopSuffix; }
