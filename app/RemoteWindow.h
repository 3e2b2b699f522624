// The main window as remote commands see it: RemoteTarget over TJingler's
// entry points, with the slots' states in the remote interfaces' words.
// Lives in the shell, which alone knows both sides, so that the window
// knows nothing of remote control and the remote library nothing of
// windows. UI thread.
#pragma once

#include "RemoteTarget.h"

class RemoteWindow : public RemoteTarget {
 public:
  bool EditingDialogOpen() const override;
  bool Locked() const override;
  void PressSlot(int i) override;
  void PressQuiet() override;
  bool SetLoopBox(int i, bool checked) override;
  void SetLevel(int i, float db) override;
  void SetMaster(float db) override;
  void Fade(int i) override;
  void FadeAll() override;
  SlotReport Slot(int i) const override;
  bool ChooseOutput(const std::string& name) override;
  void Pfl(int i) override;
  OutputsReport Outputs() const override;
};
