// The device an output is asked to play on, shared between the UI thread,
// which chooses it, and the output's own thread, which follows it: whether
// the chosen device is there, and the lines and the notice that tell when
// the output falls back to the default device and when it returns.
//
// Threads: Choose on the UI thread; Name, TakeChanged and SetFallenBack on
// the output's thread (the libpulse loop thread, SDL's opener or
// supervisor), never inside the audio callback; FallenBack on any thread.
// The lock guards the name alone and is held only to copy it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace mixcore {

class DeviceChoice {
 public:
  // `label` words the output in its stderr lines ("audio output",
  // "cue output"); it must live for the whole run. UI thread, before the
  // output starts.
  void SetLabel(const char* label) { label_ = label; }

  // The stable name of the device to play on; "" for the server's default.
  void Choose(const std::string& name);
  std::string Name() const;
  // True once after each Choose that changed the name.
  bool TakeChanged() { return changed_.exchange(false, std::memory_order_acq_rel); }

  // The chosen device is not there (true) and the output plays on the
  // default, or it is back (false). Each change is told on stderr, through
  // OutputReport, and by writing `notifyFd` (-1: none).
  void SetFallenBack(bool fallen, int notifyFd);
  bool FallenBack() const { return fallen_.load(std::memory_order_acquire); }

 private:
  const char* label_ = "audio output";
  mutable std::mutex mutex_;
  std::string name_;
  std::atomic<bool> changed_{false};
  std::atomic<bool> fallen_{false};
};

}  // namespace mixcore
