// Toolkit-private: Qt key events to and from the program's virtual-key
// numbers.
#pragma once

#include <QKeyEvent>
#include <QString>

#include "Events.h"

namespace tk {

// The virtual-key number of a key event, 0 for keys without one. The
// main-keyboard digits come from the physical key (X11/XKB key codes 10..19)
// whatever the shift state and layout; keypad digits are 96..105.
TKey KeyFromEvent(const QKeyEvent& event);
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ModifiersFromShift(TShiftState shift);

// What a window system delivers for `key` with `shift` held: Qt's key, the
// XKB key code, the text and the modifiers (the keypad flag included).
struct NativeKey {
  int qtKey = 0;
  quint32 scanCode = 0;
  QString text;
  Qt::KeyboardModifiers modifiers;
};
NativeKey NativeKeyFor(TKey key, TShiftState shift);

}  // namespace tk
