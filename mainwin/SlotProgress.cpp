/*
 * Matches the wave each mixer channel plays to the slots holding it, and turns the frame counts
 * found into a fraction and a time text.
 */
#include "SlotProgress.h"

#include <cstdio>

#include "mixer.h"

double SlotProgress::Fraction() const {
  if (!Sounding || Frames == 0) return -1.0;
  return static_cast<double>(Position) / Frames;
}

std::string SlotProgress::TimeLeft() const {
  const uint64_t left = Frames > Position ? Frames - Position : 0;
  // Adding Rate - 1 rounds up: one frame left at 11000 a second gives 11009 / 11000 = 1 tenth,
  // shown as 0:00.1.
  const uint64_t tenths = Rate == 0 ? 0 : (left * 10 + Rate - 1) / Rate;
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::array<SlotProgress, SlotCount> SlotProgress::Read() {
  std::array<SlotProgress, SlotCount> result{};
  uint32_t rate = 0;
  uint16_t channels = 0;
  if (!MixSessionFormat(MixSession, &rate, &channels)) return result;
  for (int c = 0; c < MixChannelCount; ++c) {
    MixWaveHandle wave = 0;
    uint32_t position = 0;
    if (!MixChannelProgress(MixSession, c, &wave, &position) || wave == 0) continue;
    for (int i = 0; i < SlotCount; ++i) {
      SlotProgress& slot = result[i];
      // The smallest position marks the latest start, so a further channel replaces the entry only
      // when strictly less far along.
      if (Slots[i].Play.Wave != wave || (slot.Sounding && slot.Position <= position)) continue;
      slot = {true, position, MixWaveFrames(MixSession, wave), rate};
    }
  }
  return result;
}
