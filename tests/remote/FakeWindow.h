// A stand-in for the main window: records what reaches it, as "press 2",
// "quiet", "loop 3 on", "level 1 -20", "fade all", "output 'house'", "pfl 2" (slots 0 to 7), and shows
// the slots and outputs it is given.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "RemoteTarget.h"

class FakeWindow : public RemoteTarget {
 public:
  bool editing = false;  // an editing dialog is open
  bool locked = false;
  bool boxesEnabled = true;
  std::vector<std::string> calls;
  std::array<SlotReport, RemoteSlotCount> slots{};

  bool EditingDialogOpen() const override { return editing; }
  bool Locked() const override { return locked; }
  void PressSlot(int i) override { calls.push_back("press " + std::to_string(i)); }
  void PressQuiet() override { calls.push_back("quiet"); }
  bool SetLoopBox(int i, bool checked) override {
    if (!boxesEnabled) return false;
    calls.push_back("loop " + std::to_string(i) + (checked ? " on" : " off"));
    return true;
  }
  void SetLevel(int i, float db) override {
    calls.push_back("level " + std::to_string(i) + " " + Db(db));
  }
  void SetMaster(float db) override { calls.push_back("master " + Db(db)); }
  void Fade(int i) override { calls.push_back("fade " + std::to_string(i)); }
  void FadeAll() override { calls.push_back("fade all"); }
  SlotReport Slot(int i) const override { return slots[i]; }
  // Takes any name but one with a control character, as the window does.
  bool ChooseOutput(const std::string& name) override {
    if (name.find_first_of("\n\t\x1b") != std::string::npos) return false;
    calls.push_back("output '" + name + "'");
    return true;
  }
  void Pfl(int i) override { calls.push_back("pfl " + std::to_string(i)); }
  OutputsReport Outputs() const override { return outputs; }
  OutputsReport outputs;

 private:
  static std::string Db(float db) {
    std::ostringstream s;
    s << db;
    return s.str();
  }
};

// Decodes one OSC message with liblo's reader, as
// "/jingler/slot 1 'HORN' 'idle' 0.5".
std::string Decoded(std::vector<uint8_t> bytes);
