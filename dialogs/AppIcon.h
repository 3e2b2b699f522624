// The program's icon, 32 x 32 in the 16 standard colours: a sound board of
// four pads and a speaker. Compiled into the program as a Qt resource by
// app/; start-up gives it to the windows and the About box shows it. The
// desktop shows the scalable form and its PNGs (icon/), installed under the
// program's desktop id.
#pragma once

inline constexpr const char* JinglerIconResource = ":/jingler/jingler.png";
