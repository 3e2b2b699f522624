// The texts the mixer version dialog shows for what MixGetInfo reported.
#pragma once

#include <cstdint>
#include <string>

#include "mixer.h"

struct MixerInfoTexts {
  std::string Version;   // "Version: " then major.minor in decimal
  std::string CompDate;  // the build date with a comma after the day
};

// `result` is MixGetInfo's: 0 means `info` was filled. On failure the texts
// are the dialog's design texts, "Version: " and "". The date is read up to
// its terminating zero (at most its 12 bytes) and gets a comma before its
// seventh character, or at its end when it is shorter: "Dec 22 2026" becomes
// "Dec 22, 2026".
MixerInfoTexts MixerInfoText(uint16_t result, const MixerInfo& info);
