// The program's icon, 32 x 32 in the 16 standard colours: a sound board of
// four pads and a speaker. Compiled into the program as a Qt resource; the
// same PNG lies beside the executable for the desktop to use.
#pragma once

inline constexpr const char* JinglerIconResource = ":/jingler/jingler.png";
inline constexpr const char* JinglerIconFileName = "jingler.png";
