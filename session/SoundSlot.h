// One sound slot: the wave file it plays and the play request handed to the
// mixer for it. The slot's caption is not kept here; its play button holds it.
#pragma once

#include <string>

#include "mixer.h"

struct SoundSlot {
  // Full path of the slot's wave file, kept whole; empty = no sound.
  std::string WavePath;
  // The record whose address goes to MixPlay. Kept in the packed layout at
  // all times, so the slot editor can copy it to and fro as one block.
  PlayParams Play{};
};
