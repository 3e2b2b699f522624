/*
 * Walks paths and slots in step, handing each pair to the window as an offer.
 */
#include "SlotDrop.h"

#include "BoardTarget.h"
#include "CaptionRule.h"
#include "SlotTable.h"

void DropSoundFiles(BoardTarget& window, int first, const std::vector<std::string>& paths) {
  // With `first` = 6, five paths reach slots 6 and 7 only.
  for (size_t k = 0; k < paths.size() && first + static_cast<int>(k) < SlotCount; ++k) {
    const int i = first + static_cast<int>(k);
    std::string caption = FirstCaptionChars(CaptionFromFileName(paths[k]), MaxCaptionChars);
    if (caption.empty()) caption = window.SlotCaption(i);
    window.OfferSlotWave(i, paths[k], caption);
  }
}
