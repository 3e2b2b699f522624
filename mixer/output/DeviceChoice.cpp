/*
 * Holds the chosen device's name under a lock and its two states in atomics, so polling them needs
 * no lock.
 */
#include "DeviceChoice.h"

#include "OutputDevices.h"
#include "OutputReport.h"

namespace mixcore {

void DeviceChoice::Choose(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (name == name_) return;
  name_ = name;
  changed_.store(true, std::memory_order_release);
}

std::string DeviceChoice::Name() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

void DeviceChoice::SetFallenBack(bool fallen, int notifyFd) {
  // Only the call that flips the state goes on to report it.
  if (fallen_.exchange(fallen, std::memory_order_acq_rel) == fallen) return;
  // A copy, so printing happens outside the lock.
  const std::string name = Name();
  if (fallen)
    OutputReport::DeviceGone(label_, name.c_str());
  else if (!name.empty())
    OutputReport::DeviceBack(label_, name.c_str());
  NotifyFd(notifyFd);
}

}  // namespace mixcore
