// The main window's caption, from what it reports: "Jingler", then the
// board's name, "no sound output" while the mixer has no device, and
// "locked" while the safety lock is on, each after " - ":
// "Jingler - Show - no sound output - locked". Pure; the window sets it.
#pragma once

#include <string>

struct WindowCaption {
  std::string Board;       // empty: no board loaded or saved
  bool NoSoundOutput = false;
  bool Locked = false;

  std::string Text() const;
};
