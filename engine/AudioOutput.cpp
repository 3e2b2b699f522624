#include "AudioOutput.h"

namespace mixcore {

uint32_t PreferredBufferFrames(uint32_t rate) {
  // Measured through PulseAudio with the machine busy: 5.8 ms buffers
  // underran now and then at every rate, 8.7 ms ones only at 22.05 kHz,
  // and 8.7 ms at 44.1 kHz and 11.6 ms at the lower rates never did.
  if (rate >= 44100) return 384;  // 8.7 ms
  if (rate >= 22050) return 256;  // 11.6 ms
  return 128;                     // 11.6 ms
}

}  // namespace mixcore
