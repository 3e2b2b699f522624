// What counts as a device name from outside (a board, a remote command):
// at most 255 bytes of text without control characters (UTF-8 allowed), or
// "" for the default device. The same rule for the board's reader and for
// the choices, so that what a board keeps can always be chosen again.
#pragma once

#include <string>

inline constexpr size_t MaxDeviceNameBytes = 255;

inline bool DeviceNameUsable(const std::string& name) {
  if (name.size() > MaxDeviceNameBytes) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}
