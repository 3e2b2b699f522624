// The program's window message ids, all in one place so that no two
// senders share one. The mixer library posts the first; the main window
// posts the others to itself, to act from its message loop rather than
// inside the call that learnt of the event.
#pragma once

#include <cstdint>

// Posted to a play's NotifyWnd when the play has played to its end.
inline constexpr uint16_t WaveDoneMessage = 0x3BD;

// Posted to the main window when a failed wave load is to be told: a load's
// end is told inside other calls, where no modal box may start.
inline constexpr uint16_t LoadFailedMessage = 0x3BE;

// Posted to the main window when a board's waves have all ended: the box
// about them cannot come from inside a load's end. wParam: the board.
inline constexpr uint16_t BoardLoadedMessage = 0x3BF;
