// Toolkit-private: the 16-bit window handles of the forms and the objects
// that receive the messages posted to them. Safe to use from any thread.
#pragma once

#include <QObject>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "TMessage.h"

namespace tk {

class WindowRegistry {
 public:
  static WindowRegistry& Get();

  // A fresh handle for `receiver` (a QObject living on the UI thread):
  // never 0, never handed out twice within a run.
  uint16_t Add(QObject* receiver);
  // After this returns no message reaches `handle`'s receiver any more.
  void Remove(uint16_t handle);
  // Queues the message for the handle's receiver; false for an unknown
  // handle.
  bool Post(uint16_t handle, const TMessage& message);

 private:
  std::mutex mutex_;
  uint32_t next_ = 1;
  std::unordered_map<uint16_t, QObject*> receivers_;
};

}  // namespace tk
