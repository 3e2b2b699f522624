/*
 * Defines the slot table and its globals, and two resets: one for a slot's play defaults, one that
 * repeats the initial values below, so a changed initial value must be changed there too.
 */
#include "SlotTable.h"

std::array<SoundSlot, SlotCount> Slots{};

MixSessionHandle MixSession = 0;
MixWindowHandle MainWnd = 0;
uint16_t LoopDelayMs = 0;
// 0 names the first slot; BeginStartUp sets -1 for none.
int16_t TimedSlot = 0;
bool TimedLoopOn = false;
int16_t CurrentRate = 0;
int16_t CurrentChannels = 0;
bool StartingUp = false;
bool AboutShown = false;
std::string WaveFileName;
std::string LoopChnlText = NoTimedSlotText;

void ResetSlotPlay(SoundSlot& slot, int i) {
  slot.Play.Channel = static_cast<int16_t>(i);
  slot.Play.Wave = 0;
  slot.Play.NotifyWnd = 0;
  slot.Play.Flags = DefaultPlayFlags;
  slot.Play.Loops = 0;
}

void ResetSlotTableToLoad() {
  Slots = {};
  MixSession = 0;
  MainWnd = 0;
  LoopDelayMs = 0;
  TimedSlot = 0;
  TimedLoopOn = false;
  CurrentRate = 0;
  CurrentChannels = 0;
  StartingUp = false;
  AboutShown = false;
  WaveFileName.clear();
  LoopChnlText = NoTimedSlotText;
}
