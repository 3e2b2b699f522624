#include "WaveLoadMessage.h"

namespace {

std::string ReasonText(const WaveLoadFailure& failure) {
  return failure.Reason.empty() ? std::string("the mixer gave no reason") : failure.Reason;
}

}  // namespace

std::string WaveLoadMessage(const WaveLoadFailure& failure) {
  return "Slot " + std::to_string(failure.Slot + 1) + ": the wave file\n" + failure.Path +
         "\ncould not be loaded: " + ReasonText(failure) +
         ".\nThe slot keeps the file but plays nothing.";
}

std::string SessionReloadMessage(const std::vector<WaveLoadFailure>& failures) {
  if (failures.empty()) return {};
  std::string text = failures.size() == 1
                         ? "This wave file could not be loaded into the new mixer session:"
                         : "These wave files could not be loaded into the new mixer session:";
  for (const WaveLoadFailure& failure : failures) {
    text += "\nSlot " + std::to_string(failure.Slot + 1) + ": " + failure.Path + " (" +
            ReasonText(failure) + ")";
  }
  text += "\nThose slots keep their files but play nothing.";
  return text;
}
