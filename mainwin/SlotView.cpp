#include "SlotView.h"

#include <iterator>

namespace {

// One row per state, in the order of SlotState. In the texts, "%t" stands
// for the time left in the pass sounding, "%w" for the wait (the pause)
// left and "%p" for the slot's path; a text that needs the time is empty
// while no pass sounds.
struct StateTexts {
  SlotState state;
  const char* name;
  const char* playHint;    // after the button's use and key
  const char* timeLeft;    // inside the button
  const char* loopSuffix;  // after the loop box's name
};

constexpr StateTexts Table[] = {
    {SlotState::Idle, "idle", "", "", ""},
    {SlotState::Once, "once", "%t left", "%t", ""},
    {SlotState::Looping, "looping", "Looping, %t left in this pass", "\u221e %t", ", looping"},
    {SlotState::TimedLoop, "timed", "Timed loop, %t left in this pass", "\u21bb %t",
     ", timed loop running"},
    {SlotState::TimedPause, "pausing", "Timed loop, next pass in %w", "pause %w",
     ", timed loop running"},
    {SlotState::Missing, "missing", "Missing: %p", "", ""},
    {SlotState::Loading, "loading", "Loading\u2026", "", ""},
};
static_assert(std::size(Table) == static_cast<size_t>(SlotState::Loading) + 1, "one row per state");

const StateTexts& TextsOf(SlotState state) {
  const StateTexts& row = Table[static_cast<size_t>(state)];
  return row.state == state ? row : Table[0];
}

std::string SlotName(int slot) { return "Slot " + std::to_string(slot + 1); }

// The pause left in seconds and tenths, rounded up as the time left is.
std::string PauseText(uint32_t ms) {
  const uint32_t tenths = (ms + 99) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// `text` with "%t", "%w" and "%p" filled in; empty when the text needs a
// time and nothing sounds.
std::string Fill(const std::string& text, const SlotView& view) {
  std::string out = text;
  auto put = [&out](const char* mark, const std::string& value) {
    if (size_t at = out.find(mark); at != std::string::npos) out.replace(at, 2, value);
  };
  if (out.find("%t") != std::string::npos && !view.Progress.Sounding) return "";
  put("%t", view.Progress.Sounding ? view.Progress.TimeLeft() : "");
  put("%w", PauseText(view.PauseLeftMs));
  put("%p", view.Path);
  return out;
}

}  // namespace

SlotState SlotView::StateOf(bool looping, bool timed, bool sounding, bool pausing) {
  if (looping) return SlotState::Looping;
  if (timed) return !sounding && pausing ? SlotState::TimedPause : SlotState::TimedLoop;
  return sounding ? SlotState::Once : SlotState::Idle;
}

const char* SlotView::StateName() const { return TextsOf(State).name; }

std::string SlotView::PlayHint() const {
  const std::string use =
      "Play slot " + std::to_string(Slot + 1) + " (key " + std::to_string(Slot + 1) + ")";
  const std::string state = Fill(TextsOf(State).playHint, *this);
  return state.empty() ? use : use + "\n" + state;
}

std::string SlotView::TimeLeft() const { return Fill(TextsOf(State).timeLeft, *this); }

std::string SlotView::PlayName() const {
  return SlotName(Slot) + " play" + (Caption.empty() ? ", no sound" : ": " + Caption);
}

std::string SlotView::PlayDescription() const {
  return std::string(Progress.Sounding ? "Sounding; " : "") + "key " + std::to_string(Slot + 1) +
         " presses it";
}

std::string SlotView::LoopName() const {
  return SlotName(Slot) + " loop" + TextsOf(State).loopSuffix;
}
