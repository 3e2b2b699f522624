// Event handler types, key codes, shift states and modal results as the
// forms use them.
#pragma once

#include <cstdint>
#include <functional>

class TObject;

// Virtual-key numbers of the platform the program was laid out for.
using TKey = uint16_t;
inline constexpr TKey VK_BACK = 8;
inline constexpr TKey VK_TAB = 9;
inline constexpr TKey VK_RETURN = 13;
inline constexpr TKey VK_SHIFT = 16;
inline constexpr TKey VK_CONTROL = 17;
inline constexpr TKey VK_MENU = 18;  // Alt
inline constexpr TKey VK_ESCAPE = 27;
inline constexpr TKey VK_SPACE = 32;
inline constexpr TKey VK_LEFT = 37;
inline constexpr TKey VK_UP = 38;
inline constexpr TKey VK_RIGHT = 39;
inline constexpr TKey VK_DOWN = 40;
inline constexpr TKey VK_DELETE = 46;
inline constexpr TKey VK_0 = 48;        // main-keyboard digits 48..57, whatever shift/layout
inline constexpr TKey VK_A = 65;        // letters 65..90
inline constexpr TKey VK_NUMPAD0 = 96;  // keypad digits 96..105
inline constexpr TKey VK_F1 = 112;

// Shift keys held with a key or mouse event.
using TShiftState = uint8_t;
inline constexpr TShiftState ssShift = 1;
inline constexpr TShiftState ssAlt = 2;
inline constexpr TShiftState ssCtrl = 4;

// Modal results: callers act on mrOk only.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, TKey& Key, TShiftState Shift)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
