/*
 * Keeps one process-wide device list with a version that tells readers when to copy it again.
 */
#include "OutputDevices.h"

#include <unistd.h>

namespace mixcore {

OutputDevices& OutputDevices::Instance() {
  static OutputDevices devices;
  return devices;
}

void OutputDevices::Publish(std::vector<OutputDevice> devices, int notifyFd) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The first list is published even when empty, so that version 0 keeps meaning that nothing
    // was published.
    if (devices == devices_ && version_.load(std::memory_order_relaxed) != 0) return;
    devices_ = std::move(devices);
    version_.fetch_add(1, std::memory_order_acq_rel);
  }
  NotifyFd(notifyFd);
}

std::vector<OutputDevice> OutputDevices::Snapshot(uint32_t* version) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Read under the list's lock, so the two belong together.
  if (version) *version = version_.load(std::memory_order_relaxed);
  return devices_;
}

void OutputDevices::ResetForTest() {
  const std::lock_guard<std::mutex> lock(mutex_);
  devices_.clear();
  version_.store(0);
}

void NotifyFd(int fd) {
  if (fd < 0) return;
  // An eventfd takes writes of eight bytes, hence the 64-bit value.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

}  // namespace mixcore
