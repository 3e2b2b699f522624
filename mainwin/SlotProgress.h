// How far each slot's sound has got, for the play buttons to show. Read from
// what the mixer publishes about its channels; nothing here asks the mixer to
// do anything, so showing progress never changes what sounds.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "SlotTable.h"

struct SlotProgress {
  bool Sounding = false;
  uint32_t Position = 0;  // frames into the current pass
  uint32_t Frames = 0;    // frames of one pass
  uint32_t Rate = 0;      // frames per second

  // 0 at the start of the pass, 1 at its end; -1 while not sounding.
  double Fraction() const;
  // Time left in the current pass, "m:ss.t" rounded up to a tenth, so that
  // a sounding slot never reads 0:00.0.
  std::string TimeLeft() const;

  // Every slot in the session in force. A slot sounds while its wave is the
  // current play of a channel; when it sounds on several channels, the pass
  // that began last counts. UI thread.
  static std::array<SlotProgress, SlotCount> Read();
};
