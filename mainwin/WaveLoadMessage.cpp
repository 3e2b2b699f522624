/*
 * Builds the texts that tell an operator which slots' wave files failed to load and why. The
 * messages for a single slot share one opening and differ only in the closing line, which says
 * what became of the slot. Those for a session or a board append one line per failure, in the
 * order given, and choose singular or plural wording by the count. Nothing is kept between calls.
 */
#include "WaveLoadMessage.h"

namespace {

std::string ReasonText(const WaveLoadFailure& failure) {
  return failure.Reason.empty() ? std::string("no reason is known") : failure.Reason;
}

// Slots are counted from 0 in the failure, so Slot 0 reads "Slot 1". The text ends without a line
// break; callers start their own line.
std::string NotLoadedText(const WaveLoadFailure& failure) {
  return "Slot " + std::to_string(failure.Slot + 1) + ": the wave file\n" + failure.Path +
         "\ncould not be loaded: " + ReasonText(failure) + ".";
}

}  // namespace

std::string WaveLoadTitle(size_t count) {
  return count == 1 ? "Jingler - Wave File Not Loaded" : "Jingler - Wave Files Not Loaded";
}

std::string WaveLoadMessage(const WaveLoadFailure& failure) {
  return NotLoadedText(failure) + "\nThe slot keeps the file but plays nothing.";
}

std::string DroppedWaveMessage(const WaveLoadFailure& failure) {
  return NotLoadedText(failure) + "\nThe slot is left as it was.";
}

std::string SessionReloadMessage(const std::vector<WaveLoadFailure>& failures) {
  if (failures.empty()) return {};
  std::string text = failures.size() == 1
                         ? "This wave file could not be loaded again for the new mixer settings:"
                         : "These wave files could not be loaded again for the new mixer settings:";
  // Each entry brings its own leading line break, so the text never ends in an empty line.
  for (const WaveLoadFailure& failure : failures) {
    text += "\nSlot " + std::to_string(failure.Slot + 1) + ": " + failure.Path + " (" +
            ReasonText(failure) + ")";
  }
  text += failures.size() == 1 ? "\nThat slot keeps its file but plays nothing."
                               : "\nThose slots keep their files but play nothing.";
  return text;
}

std::string BoardLoadMessage(const std::string& boardName,
                             const std::vector<WaveLoadFailure>& failures,
                             const std::vector<std::string>& notes) {
  // Notes alone still give a message: the slot lines are then left out and the notes follow the
  // first line directly.
  if (failures.empty() && notes.empty()) return {};
  std::string text = "The board " + boardName + " is loaded.";
  if (!failures.empty()) {
    text += failures.size() == 1 ? "\nThis slot's wave file was not loaded:"
                                 : "\nThese slots' wave files were not loaded:";
    for (const WaveLoadFailure& failure : failures) {
      text += "\nSlot " + std::to_string(failure.Slot + 1) + ": " + failure.Path + " (" +
              ReasonText(failure) + ")";
    }
    text += failures.size() == 1
                ? "\nThat slot keeps its file and caption but plays nothing; the others play."
                : "\nThose slots keep their files and captions but play nothing; the others play.";
  }
  for (const std::string& note : notes) text += "\n" + note;
  return text;
}
