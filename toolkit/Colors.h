// Colours as the program numbers them: 0x00BBGGRR for plain colours,
// negative values for the system colours (-(index + 1)).
#pragma once

#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clBtnFace = -16;
inline constexpr TColor clWindow = -6;
inline constexpr TColor clWindowText = -9;
inline constexpr TColor clBtnText = -19;
inline constexpr TColor clGrayText = -17;  // text of what cannot be used now
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clWhite = 0xFFFFFF;
