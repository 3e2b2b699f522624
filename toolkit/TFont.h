// A font as a layout names it. "System" and "MS Sans Serif" stand for the
// desktop's default fonts; Height is in pixels at 96 dpi (negative values,
// the character height, are taken as their magnitude).
#pragma once

#include <string>

#include "Colors.h"

struct TFont {
  std::string Name = "System";
  int Height = -13;
  bool Bold = false;
  TColor Color = clWindowText;
};
