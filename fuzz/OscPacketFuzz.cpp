// One UDP payload as the OSC listener receives it, read against the address
// space and carried out on a stand-in window, locked and unlocked; the same
// bytes as a control-socket line. Aborts when a command reaches the window
// with a slot out of range or a level that is NaN, a loop box is clicked through the lock, or a
// state answer does not read back as well-formed OSC.
#include <cstdlib>
#include <string>

#include "CommandDispatcher.h"
#include "CommandWords.h"
#include "FuzzTarget.h"
#include "OscCodec.h"

namespace {

class StandIn : public RemoteTarget {
 public:
  explicit StandIn(bool locked) : locked_(locked) {}
  bool EditingDialogOpen() const override { return false; }
  bool Locked() const override { return locked_; }
  void PressSlot(int i) override { InRange(i); }
  void PressQuiet() override {}
  bool SetLoopBox(int i, bool) override {
    InRange(i);
    if (locked_) std::abort();
    return true;
  }
  void SetLevel(int i, float db) override {
    InRange(i);
    if (db != db) std::abort();
  }
  void SetMaster(float db) override {
    if (db != db) std::abort();
  }
  void Fade(int i) override { InRange(i); }
  void FadeAll() override {}
  SlotReport Slot(int i) const override {
    InRange(i);
    return {std::string(static_cast<size_t>(i), 'x'), static_cast<RemoteSlotState>(i % 6),
            i % 2 == 0, static_cast<float>(i)};
  }

 private:
  static void InRange(int i) {
    if (i < 0 || i >= RemoteSlotCount) std::abort();
  }
  bool locked_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RemoteCommand command;
  if (ParseOscPacket(data, size, &command) == OscIgnored::None) {
    for (const bool locked : {false, true}) {
      StandIn window(locked);
      const DispatchOutcome outcome = DispatchCommand(command, window);
      if (locked && command.Kind == CommandKind::Loop && outcome.What != DispatchOutcome::Refused)
        std::abort();
      if (command.Kind == CommandKind::State) {
        for (const std::vector<uint8_t>& answer : StateMessages(ReadStateReport(window))) {
          RemoteCommand back;
          if (ParseOscPacket(answer.data(), answer.size(), &back) != OscIgnored::UnknownAddress)
            std::abort();
        }
      }
    }
  }
  std::string why;
  if (ParseCommandLine(std::string(reinterpret_cast<const char*>(data), size), &command, &why) &&
      (command.Kind == CommandKind::Play || command.Kind == CommandKind::Loop) &&
      (command.Slot < 0 || command.Slot >= RemoteSlotCount))
    std::abort();
  return 0;
}
