/*
 * Registers the Qt event type of posted messages once, on first use.
 */
#include "MessageEvent.h"

namespace tk {

QEvent::Type MessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace tk
