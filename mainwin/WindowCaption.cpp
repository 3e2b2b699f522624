/*
 * Joins the parts in a fixed order; an empty part is skipped together with its separator.
 */
#include "WindowCaption.h"

std::string WindowCaption::Text() const {
  std::string text = "Jingler";
  for (const std::string& part : {Board, std::string(NoSoundOutput ? "no sound output" : ""),
                                  std::string(Locked ? "locked" : "")})
    if (!part.empty()) text += " - " + part;
  return text;
}
