// What one slot is doing, as the main window shows it, and the texts that
// say so: the play button's tooltip and accessible texts, and the loop box's
// accessible name. Pure: built from values the caller reads off the slot
// table, the loop box and the mixer, so the texts are tested without a
// window and the painter only draws what it is given.
//
// Each state is one row of the table in SlotView.cpp; a new state (a slot
// loading, a slot whose file is missing) is a new enumerator and a new row.
#pragma once

#include <cstdint>
#include <string>

#include "SlotProgress.h"

enum class SlotState {
  Idle,        // nothing sounds, no loop runs
  Once,        // a pass sounds; none follows it
  Looping,     // repeats until pressed again (the green loop box)
  TimedLoop,   // the timed loop runs (the red loop box), a pass sounding
  TimedPause,  // the timed loop runs, waiting out the pause before the next pass
  Missing,     // a board named a wave for it that could not be loaded
  Loading,     // its wave loads; a press plays nothing until it has
};

struct SlotView {
  int Slot = 0;         // 0 to 7; the operator sees Slot + 1
  std::string Caption;  // the play button's; empty for no sound
  SlotState State = SlotState::Idle;
  SlotProgress Progress;     // the pass now sounding, if one does
  std::string Path;          // the slot's wave file, told while it is Missing
  uint32_t PauseLeftMs = 0;  // TimedPause: until the next pass

  // The state a slot is in: looping and timed from its loop box's colour,
  // once when it sounds without either; a timed slot that is silent while
  // the pause runs (`pausing`) waits for its next pass.
  static SlotState StateOf(bool looping, bool timed, bool sounding, bool pausing = false);

  // A short name of the state, the same in every language: "idle", "once",
  // "looping", "timed", "pausing", "missing".
  const char* StateName() const;

  // The play button's tooltip: what it does and its key, then, while it
  // sounds, the time left in the pass and whether another follows.
  std::string PlayHint() const;
  // The text inside the button while it sounds, beside the caption: the
  // time left, led by "∞" when it loops and "↻" in the timed loop, or the
  // timed loop's pause counting down; empty while idle.
  std::string TimeLeft() const;
  // "Slot 3 play: Applause", or "Slot 3 play, no sound" without a caption.
  std::string PlayName() const;
  // The key that presses it, led by "Sounding; " while it sounds. The time
  // left stays out: a description that changed 30 times a second would
  // keep a screen reader talking.
  std::string PlayDescription() const;
  // "Slot 3 loop", with ", looping" or ", timed loop running".
  std::string LoopName() const;
};
