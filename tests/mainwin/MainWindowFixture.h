// A main window with its dialogs, built as start-up builds them, on the
// offline output and the recording mixer, with the mixer's notices wired to
// the window. Each test starts from the program's load state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingMixer.h"
#include "SlotTable.h"
#include "TConfClear.h"
#include "TEdtBtnForm.h"
#include "TJingler.h"
#include "TLevels.h"
#include "TMixerSet.h"
#include "TMixerVrs.h"

using Calls = std::vector<std::string>;

// The session in force, as the call texts show it.
inline std::string SessionText() { return SessionText(MixSession); }
inline std::string FlushCall(int16_t channel, uint32_t flags) {
  return "MixFlushChannel(" + SessionText() + ", " + std::to_string(channel) + ", " +
         std::to_string(flags) + ")";
}
// QUIET!'s one mixer call.
inline std::string QuietCall() { return FlushCall(7, AllChannels); }
// The pair every play is: MixPump, then MixPlay of slot i's record as it is
// now. Taken before the event: a handler that changed the slot's channel,
// flags or loops before playing must not match.
inline Calls PlayCalls(int i) { return {"MixPump()", PlayText(Slots[i].Play)}; }
// A cut ramps to silence within this many frames, QUIET!'s as any other
// (plus what the device was already handed).
inline constexpr size_t CutFrames = 128;
// No mixer call at all; QUIET!'s call alone.
inline Calls NoCalls() { return {}; }
inline Calls QuietCalls() { return {QuietCall()}; }
inline Calls Concat(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Inside the slot editor: a double click on the path box, the file dialog
// answering `path`.
void ChooseWaveFile(TEdtBtnForm& e, const std::string& path);
// Inside the slot editor: CLEAR, its confirmation answered OK.
void ClearConfirmed(TEdtBtnForm& e);

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  TJingler& W() { return *Jingler; }

  // Gives slot i a wave file, a caption and an enabled button, as an edit
  // does. Returns the path.
  std::string GiveSlotSound(int i, const std::string& name, uint32_t frames);

  // The loop box checked or unchecked from code (its handler runs).
  void SetLoop(int i, bool checked) { W().LoopBox(i)->SetChecked(checked); }

  // Chooses the timed slot as typing `text` into the timed-loop box would.
  void ChooseTimed(const std::string& text);

  // Opens slot `slot`'s editor through its edit button, runs `operate`
  // inside its modal run, then clicks OK (else Cancel).
  void EditSlot(int slot, const std::function<void(TEdtBtnForm&)>& operate, bool ok = true);

  // Runs the message loop until no slot's wave loads any more; a load that
  // failed has been told by then.
  void WaitForLoads();

  // Renders `frames` frames of the session in force (offline output, the
  // session's channel count interleaved), then delivers the notices they
  // caused and handles the messages.
  static std::vector<int16_t> Render(size_t frames);

  // The frames a device buffer holds, for rendering in step with it.
  static size_t BufferFrames();
  static uint32_t SessionRate();

 private:
  std::unique_ptr<TEdtBtnForm> editor_;
  std::unique_ptr<TMixerSet> mixerSet_;
  std::unique_ptr<TConfClear> confClear_;
  std::unique_ptr<TMixerVrs> mixerVrs_;
  std::unique_ptr<TLevels> levels_;
};
