#include "AudioOutput.h"

namespace mixcore {

uint32_t PreferredBufferFrames(uint32_t rate) { return rate >= 44100 ? 256 : 128; }

}  // namespace mixcore
