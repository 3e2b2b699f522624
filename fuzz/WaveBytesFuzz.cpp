// Any bytes as a wave file, through the loader that MixOpenWave uses, into
// the session format that the input's length picks. Every input must end
// in a wave of the session's format or in a reason, in bounded time and
// memory.
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "WaveLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint32_t kRates[] = {11025, 22050, 44100};
  const uint32_t rate = kRates[size % 3];
  const uint16_t channels = static_cast<uint16_t>(1 + size / 3 % 2);
  mixcore::WaveLoader::Options options;
  // A few bytes at a rate of 1 Hz are legitimately hours of sound; a lower
  // ceiling than the program's keeps such inputs within the fuzzer's time
  // and memory limits while still passing through the same checks.
  options.limitBytes = uint64_t{1} << 20;
  // Small stretches on two workers, so that inputs of a few kilobytes take
  // the side-by-side path too, without each starting a thread per core.
  options.workers = 2;
  options.stretchFrames = 512;
  const mixcore::WaveLoader loader(rate, channels, options);
  mixcore::WaveData wave;
  std::string error;
  const bool loaded = loader.LoadImage(data, size, wave, error);
  const bool consistent = loaded ? error.empty() && wave.frames > 0 && wave.channels == channels &&
                                       wave.samples.size() == size_t{wave.frames} * channels
                                 : !error.empty() && wave.samples.empty() && wave.frames == 0;
  if (!consistent) std::abort();
  return 0;
}
