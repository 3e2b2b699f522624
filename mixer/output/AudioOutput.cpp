#include "AudioOutput.h"

namespace mixcore {

uint32_t PreferredBufferFrames(uint32_t rate) {
  // The callback's size; the sound server keeps its own buffer on top
  // (see SdlOutput), which decides the gaps more than this does.
  if (rate >= 44100) return 384;  // 8.7 ms
  if (rate >= 22050) return 256;  // 11.6 ms
  return 128;                     // 11.6 ms
}

}  // namespace mixcore
