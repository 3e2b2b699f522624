// The narrow view of the main window that remote commands act through. The
// program's shell adapts the window to it; the remote library itself knows
// no window. Every call is made on the UI thread.
#pragma once

#include <string>

#include "SlotReport.h"

class RemoteTarget {
 public:
  virtual ~RemoteTarget() = default;

  // A modal dialog that edits the program's data is open (the slot editor
  // and its file dialog, a question, the settings, a board's file dialog):
  // what sounds behind it must not change. A dialog that only shows
  // something (the about box, help) does not count.
  virtual bool EditingDialogOpen() const = 0;
  // The safety lock is on: the loop boxes are disabled.
  virtual bool Locked() const = 0;

  // What digit key i + 1 does (i = 0 to 7).
  virtual void PressSlot(int i) = 0;
  // What the Ctrl key does: QUIET!.
  virtual void PressQuiet() = 0;
  // What a click on loop box i does when it leaves the box checked as
  // `checked`; nothing when it already is. False, with nothing done, when
  // the box takes no clicks (it is disabled).
  virtual bool SetLoopBox(int i, bool checked) = 0;

  // What the Levels window's controls do: slot i's level or the master
  // level set to `db` (bounded as the mixer bounds it, -infinity off),
  // slot i's Fade button, "Fade all".
  virtual void SetLevel(int i, float db) = 0;
  virtual void SetMaster(float db) = 0;
  virtual void Fade(int i) = 0;
  virtual void FadeAll() = 0;

  // Slot i's caption, state, time left and level, as the window shows them now.
  virtual SlotReport Slot(int i) const = 0;

  // The Levels window's "Output" choice set to device `name` ("" = the
  // default); false, with nothing changed, for a name no device can have.
  virtual bool ChooseOutput(const std::string& name) {
    (void)name;
    return false;
  }
  // Slot i's PFL button.
  virtual void Pfl(int i) { (void)i; }
  // The output devices as the window shows them chosen.
  virtual OutputsReport Outputs() const { return {}; }
};
