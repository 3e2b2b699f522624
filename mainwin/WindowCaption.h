// The main window's caption, from what it reports: "Jingler", then the
// board's name, "no sound output" while the mixer has no device, and
// "locked" while the safety lock is on, each after " - ":
// "Jingler - Show - no sound output - locked". Pure; the window sets it.
// A window manager may cut a long caption short, so the window says the two
// states in a band of its own as well.
#pragma once

#include <string>

struct WindowCaption {
  std::string Board;  // empty: no board loaded or saved
  bool NoSoundOutput = false;
  bool Locked = false;

  std::string Text() const;
  // What the band along the window's foot says of the same: "NO SOUND
  // OUTPUT", "LOCKED", both joined by " - ", or nothing (the band is then
  // hidden). Capitals: the band is eight pixels high.
  std::string BandText() const;
};
