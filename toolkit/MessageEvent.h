// Toolkit-private: a posted window message on its way to the UI thread.
#pragma once

#include <QEvent>

#include "TMessage.h"

namespace tk {

class MessageEvent : public QEvent {
 public:
  explicit MessageEvent(const TMessage& message) : QEvent(EventType()), message_(message) {}
  static QEvent::Type EventType();
  const TMessage& Message() const { return message_; }

 private:
  TMessage message_;
};

}  // namespace tk
