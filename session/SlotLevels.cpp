/*
 * Holds the levels, fade times and limiter in one record. A changed level or limiter goes to the
 * mixer at once, while a fade time stays here until a fade starts and passes it along. The watcher
 * runs after the new value is stored, so it can read it back. Slot numbers are not checked, so
 * callers must pass 0 to SlotCount - 1.
 */
#include "SlotLevels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "SlotTable.h"

namespace {

struct Levels {
  std::array<float, SlotCount> slotDb{};
  std::array<uint32_t, SlotCount> slotFadeMs{};
  float masterDb = 0.0f;
  uint32_t fadeAllMs = DefaultFadeMs;
  bool limiter = false;
  // Without this fill every slot's fade time would start at 0, below FadeMinMs.
  Levels() { slotFadeMs.fill(DefaultFadeMs); }
};

Levels levels;
std::function<void()> watcher;

void Changed() {
  if (watcher) watcher();
}

// As the mixer takes it: anything below the range is off.
float Bounded(float db) { return db < MixLevelMin ? MixLevelOff : std::min(db, MixLevelMax); }

// For example, 50 becomes 100 and 90000 becomes 60000.
uint32_t BoundedMs(uint32_t ms) { return std::clamp(ms, FadeMinMs, FadeMaxMs); }

}  // namespace

void ResetLevels() {
  levels = Levels{};
  Changed();
}

void WatchLevels(std::function<void()> changed) { watcher = std::move(changed); }

void SetSlotLevel(int slot, float db) {
  // NaN has to stop here: it fails the comparison in Bounded and std::min would return it, so it
  // would be stored and sent on.
  if (std::isnan(db)) return;
  levels.slotDb[slot] = Bounded(db);
  ApplySlotLevel(slot);
  Changed();
}

float SlotLevel(int slot) { return levels.slotDb[slot]; }

void SetMasterLevel(float db) {
  if (std::isnan(db)) return;
  levels.masterDb = Bounded(db);
  MixSetMasterLevel(MixSession, levels.masterDb);
  Changed();
}

float MasterLevel() { return levels.masterDb; }

void SetLimiterOn(bool on) {
  levels.limiter = on;
  MixSetLimiter(MixSession, on ? 1 : 0);
  Changed();
}

bool LimiterOn() { return levels.limiter; }

void SetSlotFadeMs(int slot, uint32_t ms) {
  levels.slotFadeMs[slot] = BoundedMs(ms);
  Changed();
}

uint32_t SlotFadeMs(int slot) { return levels.slotFadeMs[slot]; }

void SetFadeAllMs(uint32_t ms) {
  levels.fadeAllMs = BoundedMs(ms);
  Changed();
}

uint32_t FadeAllMs() { return levels.fadeAllMs; }

// Slots may share a channel, so a busy channel is not enough; the wave it reports must be this
// slot's own.
bool SlotSounding(int slot) {
  const PlayParams& play = Slots[slot].Play;
  MixWaveHandle wave = 0;
  uint32_t position = 0;
  return play.Wave != 0 && MixChannelProgress(MixSession, play.Channel, &wave, &position) &&
         wave == play.Wave;
}

bool FadeSlot(int slot) {
  // The fade acts on the whole channel, so without this check it could silence another slot
  // playing there.
  if (!SlotSounding(slot)) return false;
  MixFadeChannel(MixSession, Slots[slot].Play.Channel, 0, MixLevelOff, levels.slotFadeMs[slot]);
  return true;
}

void FadeAll() { MixFadeChannel(MixSession, 7, AllChannels, MixLevelOff, levels.fadeAllMs); }

bool StopSlot(int slot) {
  if (!SlotSounding(slot)) return false;
  MixStopChannel(MixSession, Slots[slot].Play.Channel);
  return true;
}

bool ReadLevelMeters(MixMeters* meters) { return MixReadMeters(MixSession, meters); }

void ApplySlotLevel(int slot) {
  const MixWaveHandle wave = Slots[slot].Play.Wave;
  // With no wave yet the level just stays stored; OnLoadEnd calls this again when one lands.
  if (wave != 0) MixSetWaveLevel(MixSession, wave, levels.slotDb[slot]);
}

void ApplySessionLevels() {
  MixSetMasterLevel(MixSession, levels.masterDb);
  MixSetLimiter(MixSession, levels.limiter ? 1 : 0);
}
