// What the main window's boards and drops do to the window: the routines
// the operator's own flows use (Clear all, Mixer Settings, the loop boxes,
// the timed loop, the slot editor's wave replacement), and nothing that
// reaches a control or a handler directly. The window implements it; the
// keeper of boards and the drop of sound files see only this. UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TForm;

class BoardTarget {
 public:
  // The form that owns the boards' dialogs and timer and takes their
  // window messages.
  virtual TForm& Window() = 0;

  // Slot i's play-button caption, and whether its loop box is checked.
  virtual std::string SlotCaption(int i) const = 0;
  virtual bool SlotLoops(int i) const = 0;

  // Clear all after its confirmation.
  virtual void ClearAllSlots() = 0;
  // A new mixer session in this format, its waves loaded again.
  virtual void ConfigureMixer(int16_t rate, int16_t channels) = 0;
  // Row i's play button shows `caption` and is enabled exactly when it has one.
  virtual void SetPlayCaption(int i, const std::string& caption) = 0;
  // Slot i's loop box checked as `loops`, with what checking or unchecking
  // it by hand does; nothing when it already is.
  virtual void SetSlotLoop(int i, bool loops) = 0;
  // The timed loop's slot (-1: none), as choosing it in its box does.
  virtual void ChooseTimedSlot(int16_t slot) = 0;
  // The timed loop's pause, t tenths of a second.
  virtual void SetLoopDelayTenths(unsigned t) = 0;
  // Slot i takes `path` (empty: no wave), as after the slot editor.
  virtual void ReplaceSlotWave(int i, const std::string& path) = 0;
  // Slot i is offered `path` and `caption`, which it takes once the wave has
  // loaded; until then, and when the file cannot be used, it keeps its own
  // file, caption and wave. A failure is told once.
  virtual void OfferSlotWave(int i, const std::string& path, const std::string& caption) = 0;
  // The start of background loads, for the loading look.
  virtual void LoadsBegan(const std::vector<int>& slots) = 0;
  // A board from outside the menu, refused under the safety lock.
  virtual void OpenBoard(const std::string& path) = 0;

  // The caption and the slots' look, as they now stand.
  virtual void ShowSoundOutput() = 0;
  virtual bool ShowSlotStates() = 0;

 protected:
  ~BoardTarget() = default;
};
