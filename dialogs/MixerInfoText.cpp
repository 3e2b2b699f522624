#include "MixerInfoText.h"

#include <algorithm>
#include <cstring>

MixerInfoTexts MixerInfoText(uint16_t result, const MixerInfo& info) {
  MixerInfoTexts texts{"Version: ", ""};
  if (result != 0) return texts;

  texts.Version += std::to_string(info.VersionMajor) + "." + std::to_string(info.VersionMinor);

  // The date need not be terminated within its 12 bytes.
  const char* date = info.Date;
  const std::size_t length = std::find(date, date + sizeof(info.Date), '\0') - date;
  std::string text(date, length);
  // "Mmm dd yyyy": the comma goes after the day.
  text.insert(std::min<std::size_t>(6, text.size()), ",");
  texts.CompDate = text;
  return texts;
}
