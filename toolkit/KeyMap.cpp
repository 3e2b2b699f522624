/*
 * Translates both ways between Qt key events and virtual-key numbers. An incoming event is tried
 * as a keypad key, then as a digit, letter or function key by arithmetic, and last against a
 * table; the first hit wins. The other direction picks a range or a table row by number and fills
 * in Qt key, scan code, text and modifiers, so that a digit, letter or table key sent out reads
 * back as the same number. Nothing here keeps state between calls.
 */
#include "KeyMap.h"

#include <array>
#include <cctype>

namespace tk {

namespace {

// XKB key codes (Linux input codes + 8) of the US layout's physical keys.
constexpr quint32 kDigitCode[10] = {19, 10, 11, 12, 13, 14, 15, 16, 17, 18};   // '0'..'9'
constexpr quint32 kKeypadCode[10] = {90, 87, 88, 89, 83, 84, 85, 79, 80, 81};  // KP_0..KP_9
constexpr quint32 kLetterCode[26] = {38, 56, 54, 40, 26, 41, 42, 43, 31, 44, 45, 46, 58,
                                     57, 32, 33, 24, 27, 39, 28, 30, 55, 25, 53, 29, 52};
// US shifted digits, '0'..'9'.
constexpr int kShiftedDigit[10] = {Qt::Key_ParenRight,  Qt::Key_Exclam,    Qt::Key_At,
                                   Qt::Key_NumberSign,  Qt::Key_Dollar,    Qt::Key_Percent,
                                   Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                   Qt::Key_ParenLeft};
// Indexed by digit in step with kShiftedDigit, so the two must keep the same order.
constexpr char kShiftedDigitText[] = ")!@#$%^&*(";

struct Plain {
  int qtKey;
  TKey vk;
  quint32 code;
};
// Read from both ends: by qtKey for events, by vk for NativeKeyFor, where the first row with the
// number wins. Key_Plus therefore stays behind Key_Equal, so that 187 gives Key_Equal with code
// 21.
constexpr Plain kPlain[] = {
    {Qt::Key_Backspace, VK_BACK, 22},
    {Qt::Key_Tab, VK_TAB, 23},
    {Qt::Key_Backtab, VK_TAB, 23},
    {Qt::Key_Return, VK_RETURN, 36},
    {Qt::Key_Enter, VK_RETURN, 104},
    {Qt::Key_Shift, VK_SHIFT, 50},
    {Qt::Key_Control, VK_CONTROL, 37},
    {Qt::Key_Alt, VK_MENU, 64},
    {Qt::Key_Pause, 19, 127},
    {Qt::Key_CapsLock, 20, 66},
    {Qt::Key_Escape, VK_ESCAPE, 9},
    {Qt::Key_Space, VK_SPACE, 65},
    {Qt::Key_PageUp, 33, 112},
    {Qt::Key_PageDown, 34, 117},
    {Qt::Key_End, 35, 115},
    {Qt::Key_Home, 36, 110},
    {Qt::Key_Left, VK_LEFT, 113},
    {Qt::Key_Up, VK_UP, 111},
    {Qt::Key_Right, VK_RIGHT, 114},
    {Qt::Key_Down, VK_DOWN, 116},
    {Qt::Key_Insert, 45, 118},
    {Qt::Key_Delete, VK_DELETE, 119},
    {Qt::Key_NumLock, 144, 77},
    {Qt::Key_ScrollLock, 145, 78},
    {Qt::Key_Semicolon, 186, 47},
    {Qt::Key_Equal, 187, 21},
    {Qt::Key_Comma, 188, 59},
    {Qt::Key_Minus, 189, 20},
    {Qt::Key_Period, 190, 60},
    {Qt::Key_Slash, 191, 61},
    {Qt::Key_QuoteLeft, 192, 49},
    {Qt::Key_BracketLeft, 219, 34},
    {Qt::Key_Backslash, 220, 51},
    {Qt::Key_BracketRight, 221, 35},
    {Qt::Key_Apostrophe, 222, 48},
    {Qt::Key_Plus, 187, 21},
};
// F11 and F12 do not follow on from F10 (76, then 95 and 96), hence a table instead of an offset.
constexpr quint32 kFunctionCode[12] = {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 95, 96};

// Returns 0 for keypad keys it does not number, such as Enter or the arrows, which the caller then
// looks up like other keys.
TKey KeypadKey(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<TKey>(96 + (qtKey - Qt::Key_0));
  switch (qtKey) {
    case Qt::Key_Asterisk:
      return 106;
    case Qt::Key_Plus:
      return 107;
    case Qt::Key_Minus:
      return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma:
      return 110;
    case Qt::Key_Slash:
      return 111;
    default:
      return 0;
  }
}

}  // namespace

TKey KeyFromEvent(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  if (keypad) {
    if (TKey vk = KeypadKey(key)) return vk;
  } else {
    // The physical digit keys, whatever the layout makes of them.
    const quint32 code = event.nativeScanCode();
    // Code 10 gives 48 + 1 = 49, the number of '1'; '0' lies after '9' on the keyboard, so 19 is
    // the exception.
    if (code >= 10 && code <= 19) return static_cast<TKey>(code == 19 ? VK_0 : VK_0 + (code - 9));
    // Reached when the scan code is no digit's, as in an event that carries none: the digit is
    // then told from Qt's key, plain or with US shift.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<TKey>(VK_0 + (key - Qt::Key_0));
    for (int d = 0; d < 10; ++d)
      if (key == kShiftedDigit[d]) return static_cast<TKey>(VK_0 + d);
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<TKey>(VK_A + (key - Qt::Key_A));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<TKey>(VK_F1 + (key - Qt::Key_F1));
  // Backtab and Enter have rows of their own here, so Shift+Tab reads as VK_TAB and the keypad's
  // Enter as VK_RETURN.
  for (const Plain& p : kPlain)
    if (p.qtKey == key) return p.vk;
  return 0;
}

// Other modifiers, the keypad flag among them, are dropped.
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers modifiers) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

Qt::KeyboardModifiers ModifiersFromShift(TShiftState shift) {
  Qt::KeyboardModifiers m;
  if (shift & ssShift) m |= Qt::ShiftModifier;
  if (shift & ssAlt) m |= Qt::AltModifier;
  if (shift & ssCtrl) m |= Qt::ControlModifier;
  return m;
}

NativeKey NativeKeyFor(TKey key, TShiftState shift) {
  NativeKey k;
  k.modifiers = ModifiersFromShift(shift);
  const bool shifted = shift & ssShift;
  const bool textless = shift & (ssCtrl | ssAlt);
  if (key >= VK_0 && key <= VK_0 + 9) {
    const int d = key - VK_0;
    k.scanCode = kDigitCode[d];
    k.qtKey = shifted ? kShiftedDigit[d] : Qt::Key_0 + d;
    k.text = QString(QLatin1Char(shifted ? kShiftedDigitText[d] : static_cast<char>('0' + d)));
  } else if (key >= VK_A && key < VK_A + 26) {
    const int l = key - VK_A;
    k.scanCode = kLetterCode[l];
    k.qtKey = Qt::Key_A + l;
    k.text = QString(QLatin1Char(static_cast<char>((shifted ? 'A' : 'a') + l)));
  } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
    const int d = key - VK_NUMPAD0;
    k.scanCode = kKeypadCode[d];
    k.qtKey = Qt::Key_0 + d;
    k.text = QString(QLatin1Char(static_cast<char>('0' + d)));
    // Without this flag KeyFromEvent would take Key_5 for the main keyboard's digit: 101 would
    // come back as 53.
    k.modifiers |= Qt::KeypadModifier;
  } else if (key >= VK_F1 && key < VK_F1 + 12) {
    k.scanCode = kFunctionCode[key - VK_F1];
    k.qtKey = Qt::Key_F1 + (key - VK_F1);
  } else {
    for (const Plain& p : kPlain) {
      if (p.vk == key && p.qtKey != Qt::Key_Backtab && p.qtKey != Qt::Key_Enter) {
        // Qt reports Tab with Shift as Backtab; the physical key, and so the scan code, stays the
        // same.
        k.qtKey = (key == VK_TAB && shifted) ? static_cast<int>(Qt::Key_Backtab) : p.qtKey;
        k.scanCode = p.code;
        break;
      }
    }
    if (key == VK_SPACE) k.text = QStringLiteral(" ");
    if (key == VK_RETURN) k.text = QStringLiteral("\r");
    if (key == VK_ESCAPE) k.text = QString(QChar(27));
    if (key == VK_BACK) k.text = QString(QChar(8));
    if (key == VK_TAB) k.text = QStringLiteral("\t");
  }
  // Comes after every branch has set its text: Ctrl+A keeps its key and scan code but types
  // nothing.
  if (textless) k.text.clear();
  return k;
}

}  // namespace tk
