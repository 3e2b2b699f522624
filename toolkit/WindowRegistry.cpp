#include "WindowRegistry.h"

#include <QCoreApplication>
#include <stdexcept>

#include "MessageEvent.h"

namespace tk {

WindowRegistry& WindowRegistry::Get() {
  static WindowRegistry registry;
  return registry;
}

uint16_t WindowRegistry::Add(QObject* receiver) {
  std::lock_guard lock(mutex_);
  // Handles are never reused, so a message posted to a window that has gone
  // cannot reach a newer one; 65535 windows in one run is far beyond need.
  if (next_ > 0xFFFF) throw std::runtime_error("out of window handles");
  const auto handle = static_cast<uint16_t>(next_++);
  receivers_[handle] = receiver;
  return handle;
}

void WindowRegistry::Remove(uint16_t handle) {
  std::lock_guard lock(mutex_);
  receivers_.erase(handle);
}

bool WindowRegistry::Post(uint16_t handle, const TMessage& message) {
  // The lock is held while posting so that the receiver cannot be removed
  // and deleted in between; postEvent itself is thread-safe and keeps the
  // posting order for one receiver.
  std::lock_guard lock(mutex_);
  auto it = receivers_.find(handle);
  if (it == receivers_.end()) return false;
  QCoreApplication::postEvent(it->second, new MessageEvent(message));
  return true;
}

}  // namespace tk

// The program's way into the registry, declared with the message itself so
// that callers see only plain data.
bool PostMessage(uint16_t window, uint16_t msg, uint16_t wParam, int32_t lParam) {
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  return tk::WindowRegistry::Get().Post(window, message);
}
