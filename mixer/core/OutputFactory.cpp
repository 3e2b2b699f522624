/*
 * Builds the output for a mix kind at the engine's own rate and channel count, asking on each call
 * for a device mix whether the sound server or SDL plays it.
 */
#include "OutputFactory.h"

#include "OfflineOutput.h"
#include "PulseOutput.h"
#include "SdlOutput.h"
#include "SilentOutput.h"

namespace mixcore {

std::unique_ptr<AudioOutput> MakeOutput(MixOutputKind kind, MixEngine& engine, int noticeFd) {
  const uint32_t rate = engine.Rate();
  const uint16_t channels = engine.Channels();
  switch (kind) {
    case MixOutputKind::Device:
      if (UseSoundServerOutput())
        return std::make_unique<PulseOutput>(engine, rate, channels, noticeFd);
      return std::make_unique<SdlOutput>(engine, rate, channels, noticeFd);
    case MixOutputKind::Silent:
      return std::make_unique<SilentOutput>(engine, rate, channels);
    case MixOutputKind::Offline:
      // Leaves the switch for the offline return below, which also takes a value outside the enum.
      break;
  }
  return std::make_unique<OfflineOutput>(rate);
}

}  // namespace mixcore
