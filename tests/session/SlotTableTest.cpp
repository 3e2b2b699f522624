// The slot table's values at load and after the start-up steps.
#include <gtest/gtest.h>

#include "MixerSession.h"
#include "RecordingMixer.h"
#include "SlotTable.h"

namespace {

// Expected values for the globals that may differ between the two checks; those with the same
// value both times are written straight into ExpectGlobals.
struct GlobalsRow {
  const char* when;
  MixWindowHandle mainWnd;
  uint16_t loopDelayMs;
  int16_t timedSlot;
  int16_t currentRate;
  int16_t currentChannels;
  bool sessionOpen;
};

void ExpectGlobals(const GlobalsRow& row) {
  SCOPED_TRACE(row.when);
  EXPECT_EQ(MainWnd, row.mainWnd);
  EXPECT_EQ(LoopDelayMs, row.loopDelayMs);
  EXPECT_EQ(TimedSlot, row.timedSlot);
  EXPECT_FALSE(TimedLoopOn);
  EXPECT_EQ(CurrentRate, row.currentRate);
  EXPECT_EQ(CurrentChannels, row.currentChannels);
  EXPECT_FALSE(StartingUp);
  EXPECT_FALSE(AboutShown);
  EXPECT_EQ(WaveFileName, "");
  EXPECT_EQ(LoopChnlText, "--");
  // Only whether a session is open is compared, so the test does not depend on the handle's
  // number.
  EXPECT_EQ(MixSession != 0, row.sessionOpen);
}

}  // namespace

TEST(SlotTable, GlobalsAtLoadAndAfterStartUp) {
  MixSetOutputKind(MixOutputKind::Offline);
  ExpectGlobals({"at load", 0, 0, 0, 0, 0, false});

  BeginStartUp(77);
  EXPECT_TRUE(StartingUp) << "no session exists yet to close";
  ConfigureMixerSession(11, 1);
  EndStartUp();
  // The 77 given to BeginStartUp arrives in MainWnd, and the 11 and 1 in CurrentRate and
  // CurrentChannels, while TimedSlot goes from 0 to -1.
  ExpectGlobals({"after start-up", 77, 100, -1, 11, 1, true});

  for (int i = 0; i < SlotCount; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const SoundSlot& slot = Slots[i];
    EXPECT_EQ(slot.WavePath, "");
    EXPECT_EQ(slot.Play.Size, 18);
    EXPECT_EQ(slot.Play.Session, MixSession);
    EXPECT_EQ(slot.Play.Channel, i);
    // The braces copy the field into a temporary, so EXPECT_EQ binds its reference to that copy
    // and not to the record's field.
    EXPECT_EQ(MixWaveHandle{slot.Play.Wave}, 0u);
    EXPECT_EQ(slot.Play.NotifyWnd, 0);
    EXPECT_EQ(uint32_t{slot.Play.Flags}, 5u);
    EXPECT_EQ(slot.Play.Loops, 0);
  }
}
