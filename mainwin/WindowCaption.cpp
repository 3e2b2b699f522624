/*
 * Joins the parts that apply into the caption and picks the band's text from the same two flags.
 */
#include "WindowCaption.h"

std::string WindowCaption::Text() const {
  std::string text = "Jingler";
  // A part that does not apply is empty and skipped with its separator: no board, sound present
  // and locked gives "Jingler - locked".
  for (const std::string& part : {Board, std::string(NoSoundOutput ? "no sound output" : ""),
                                  std::string(Locked ? "locked" : "")})
    if (!part.empty()) text += " - " + part;
  return text;
}

std::string WindowCaption::BandText() const {
  if (NoSoundOutput && Locked) return "NO SOUND OUTPUT - LOCKED";
  if (NoSoundOutput) return "NO SOUND OUTPUT";
  return Locked ? "LOCKED" : "";
}
