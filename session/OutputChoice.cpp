/*
 * Keeps the operator's main and cue device names in one record, hands each change to the mixer
 * session in force and then runs the watcher. A name is checked before anything is stored, so a
 * refused one changes nothing. A PFL is remembered as a slot and the wave it started with, and
 * PflSlot compares that pair with the mixer and the slot table whenever it is asked, because no
 * call here reports that a sound has ended.
 */
#include "OutputChoice.h"

#include <utility>

#include "SlotTable.h"
#include "mixer.h"

namespace {

struct Choices {
  std::string output;
  bool cueOn = false;
  std::string cue;
};

Choices choices;
int pflSlot = -1;
MixWaveHandle pflWave = 0;
std::function<void()> watcher;

void Changed() {
  if (watcher) watcher();
}

}  // namespace

std::vector<PlaybackDevice> PlaybackDevices() {
  size_t count = 0;
  const MixOutputDevice* devices = MixOutputDevices(&count);
  std::vector<PlaybackDevice> list;
  for (size_t i = 0; i < count; ++i)
    list.push_back(PlaybackDevice{devices[i].Name, devices[i].Description});
  return list;
}

uint32_t PlaybackDevicesVersion() { return MixOutputDevicesVersion(); }

std::string DeviceDescription(const std::string& name) {
  for (const PlaybackDevice& device : PlaybackDevices())
    if (device.Name == name && !device.Description.empty()) return device.Description;
  return name;
}

bool ChooseOutputDevice(const std::string& name) {
  if (!DeviceNameUsable(name)) return false;
  if (name != choices.output) {
    choices.output = name;
    MixSetOutputDevice(MixSession, name.c_str());
    Changed();
  }
  return true;
}

const std::string& OutputDevice() { return choices.output; }

bool OutputDeviceFallenBack() { return MixOutputDeviceFallenBack(MixSession); }

bool ChooseCueDevice(bool on, const std::string& name) {
  if (!DeviceNameUsable(name)) return false;
  // With the cue off the name is dropped, so a second switch-off compares equal whatever name it
  // carries and returns without a mixer call or a watcher run.
  const std::string kept = on ? name : std::string();
  if (on == choices.cueOn && kept == choices.cue) return true;
  choices.cueOn = on;
  choices.cue = kept;
  if (!on) pflSlot = -1;
  // A null pointer means no cue output, because the empty name already stands for the default
  // device.
  MixSetCueDevice(MixSession, on ? kept.c_str() : nullptr);
  Changed();
  return true;
}

bool CueOutputOn() { return choices.cueOn; }

const std::string& CueDevice() { return choices.cue; }

bool CueDeviceFallenBack() { return choices.cueOn && MixCueDeviceFallenBack(MixSession); }

bool CueSharesOutputDevice() { return choices.cueOn && choices.cue == choices.output; }

bool TogglePfl(int slot) {
  if (slot < 0 || slot >= SlotCount) return false;
  // Asks PflSlot, not the stored number: a sound that has ended by itself is then started again by
  // this press instead of being stopped.
  if (PflSlot() == slot) {
    StopPfl();
    return false;
  }
  const MixWaveHandle wave = Slots[slot].Play.Wave;
  // On a refusal the record of an earlier PFL stays; the next PflSlot checks it against the mixer.
  if (wave == 0 || MixCue(MixSession, wave) != 0) return false;
  pflSlot = slot;
  pflWave = wave;
  return true;
}

void StopPfl() {
  if (pflSlot < 0) return;
  MixCue(MixSession, 0);
  pflSlot = -1;
}

int PflSlot() {
  if (pflSlot < 0) return -1;
  // The mixer's word on whether it still sounds, and the slot's on whether
  // it still holds that sound.
  if (MixCueWave(MixSession) != pflWave || Slots[pflSlot].Play.Wave != pflWave) pflSlot = -1;
  return pflSlot;
}

void ResetOutputChoices() {
  choices = Choices{};
  pflSlot = -1;
}

void ApplyOutputChoices() {
  // A PFL belongs to the session it was started in, so the new session begins with none.
  pflSlot = -1;
  if (!choices.output.empty()) MixSetOutputDevice(MixSession, choices.output.c_str());
  if (choices.cueOn) MixSetCueDevice(MixSession, choices.cue.c_str());
}

void WatchOutputChoices(std::function<void()> changed) { watcher = std::move(changed); }
