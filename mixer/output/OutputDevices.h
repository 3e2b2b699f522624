// The playback devices the outputs of this run have learnt of, published by
// whichever output's thread hears of a change and read by the UI thread as
// plain data. Nothing here talks to a sound server: PulseDevices (the
// server's sink list and events) and SdlOutput's opener (SDL's list) fill it.
//
// Threads: Publish from an output's loop or opener thread, never from the
// audio callback; the readers from any thread. The lock is held only to
// copy the list, never around a call into a server.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace mixcore {

struct OutputDevice {
  std::string name;         // stable: PulseAudio's sink name, or SDL's device name
  std::string description;  // what an operator reads
  bool operator==(const OutputDevice&) const = default;
};

class OutputDevices {
 public:
  static OutputDevices& Instance();

  // Replaces the list. When it differs from the one held, the version grows
  // and `notifyFd` (an eventfd; -1 for none) is written, so that the UI
  // thread looks again.
  void Publish(std::vector<OutputDevice> devices, int notifyFd);
  // The list as last published, and its version (0: nothing published yet).
  std::vector<OutputDevice> Snapshot(uint32_t* version) const;
  uint32_t Version() const { return version_.load(std::memory_order_acquire); }

  // Forgets the list, as at the start of a run.
  void ResetForTest();

 private:
  mutable std::mutex mutex_;
  std::vector<OutputDevice> devices_;
  std::atomic<uint32_t> version_{0};
};

// Writes 1 to the eventfd `fd` (-1: nothing). Any thread but the audio
// callback's.
void NotifyFd(int fd);

}  // namespace mixcore
