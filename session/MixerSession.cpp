#include "MixerSession.h"

#include "OutputChoice.h"
#include "SlotLevels.h"
#include "SlotTable.h"

void BeginStartUp(MixWindowHandle mainWindow) {
  MainWnd = mainWindow;
  StartingUp = true;
  LoopDelayMs = LoopDelayMinMs;
  TimedSlot = -1;
  TimedLoopOn = false;
  AboutShown = false;
  ResetLevels();
  for (int i = 0; i < SlotCount; ++i) {
    SoundSlot& slot = Slots[i];
    slot.WavePath.clear();
    slot.Play.Size = sizeof(PlayParams);
    slot.Play.Session = 0;  // the first session's handle follows at once
    ResetSlotPlay(slot, i);
  }
}

void EndStartUp() { StartingUp = false; }

MixWaveHandle OpenSlotWave(int slot, WaveLoadFailure* failure) {
  SoundSlot& s = Slots[slot];
  WaveFileName = s.WavePath;
  s.Play.Wave = MixOpenWave(MixSession, WaveFileName.c_str(), 0, OpenFromFile);
  ApplySlotLevel(slot);
  if (s.Play.Wave == 0 && failure != nullptr) {
    failure->Slot = slot;
    failure->Path = s.WavePath;
    failure->Reason = MixLastOpenError();
  }
  return s.Play.Wave;
}

SlotLoadRequest ConfigureMixerSession(int16_t rate, int16_t channels, SlotLoadDone done) {
  if (rate == CurrentRate && channels == CurrentChannels) return 0;

  MixerConfig config{};
  config.Size = sizeof(MixerConfig);
  // A value that did not change stays 0 and unflagged in the record: the
  // mixer keeps the one configured before for it.
  if (rate != CurrentRate) {
    config.SamplingRate = static_cast<uint16_t>(rate);
    CurrentRate = rate;
    config.Flags = ConfigSamplingRate;
  }
  if (channels != CurrentChannels) {
    config.Channels = static_cast<uint16_t>(channels);
    CurrentChannels = channels;
    config.Flags += ConfigChannels;
  }

  // No load for the old session may land; then the old waves go. Each slot
  // keeps its old handle until the reload below overwrites it.
  CancelAllSlotLoads();
  for (const SoundSlot& slot : Slots) {
    if (slot.Play.Wave != 0) MixFreeWave(MixSession, slot.Play.Wave);
  }
  if (!StartingUp) {
    MixActivate(MixSession, 0);
    MixCloseChannel(MixSession, 7, AllChannels);
    MixCloseSession(MixSession);
  }

  MixSession = MixConfigureInit(&config);
  // Before the output starts, so that its first stream opens on the device.
  ApplyOutputChoices();
  MixOpenChannel(MixSession, 7, OpenAllChannels);
  MixActivate(MixSession, 1);
  ApplySessionLevels();

  std::vector<int> reload;
  for (int i = 0; i < SlotCount; ++i) {
    SoundSlot& slot = Slots[i];
    if (!slot.WavePath.empty()) reload.push_back(i);
    slot.Play.Session = MixSession;
  }
  return LoadSlots(reload, std::move(done));
}

void ActivateSession() { MixActivate(MixSession, 1); }

void DeactivateSession() { MixActivate(MixSession, 0); }

void CloseSession() {
  CancelAllSlotLoads();
  MixCloseChannel(MixSession, 7, AllChannels);
  for (const SoundSlot& slot : Slots) {
    if (slot.Play.Wave != 0) MixFreeWave(MixSession, slot.Play.Wave);
  }
  MixActivate(MixSession, 0);
  MixCloseSession(MixSession);
  MixEndLoads();
}
