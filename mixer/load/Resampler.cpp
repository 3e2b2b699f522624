#include "Resampler.h"

#include <soxr.h>

#include "AddressRoom.h"

namespace mixcore {

// libsoxr checks none of its allocations: room is made sure of before each
// call into it.
std::unique_ptr<Resampler> Resampler::Create(uint32_t inRate, uint32_t outRate, unsigned channels) {
  MakeSureOfAddressRoom();
  soxr_error_t error = nullptr;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_t resampler = soxr_create(inRate, outRate, channels, &error, &io, &quality, &runtime);
  if (resampler == nullptr || error != nullptr) {
    if (resampler != nullptr) soxr_delete(resampler);
    return nullptr;
  }
  return std::unique_ptr<Resampler>(new Resampler(resampler, channels));
}

Resampler::Resampler(soxr* resampler, unsigned channels)
    : soxr_(resampler), channels_(channels), made_(kMadeFrames * channels) {}

Resampler::~Resampler() { soxr_delete(soxr_); }

bool Resampler::Drain(const float* in, size_t frames, ResampledSink& sink) {
  size_t offered = 0;
  bool offering = true;
  for (;;) {
    size_t used = 0;
    size_t made = 0;
    MakeSureOfAddressRoom();
    soxr_process(soxr_, in == nullptr ? nullptr : in + offered * channels_,
                 offering ? frames - offered : 0, &used, made_.data(), kMadeFrames, &made);
    offered += used;
    if (!sink.Keep(made_.data(), made)) return false;
    // While the output comes back full, take it without offering more
    // input, so the resampler never holds more than about one input
    // frame's worth of output, whatever the ratio.
    if (made == kMadeFrames) {
      offering = false;
      continue;
    }
    if (in == nullptr || offered == frames || (offering && used == 0 && made == 0)) return true;
    offering = true;
  }
}

}  // namespace mixcore
