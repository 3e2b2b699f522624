#include "Resampler.h"

#include <soxr.h>
#include <sys/mman.h>

#include <new>

namespace mixcore {
namespace {

// libsoxr does not check its own allocations: with the address space all
// but used up, a resampler it makes, or one that grows its buffers as it
// runs, crashes the process. Room well beyond what one takes is made sure
// of before each call into it, as a mapping that is never touched (no
// memory is used, and the loader's allocations are not counted up);
// without it memory has run out, as for any allocation of the loader's.
// The other loads take memory meanwhile, so room seen at the resampler's
// making says nothing of its later calls.
constexpr size_t kSoxrRoomBytes = size_t{16} << 20;

void MakeSureOfRoom() {
  void* room = ::mmap(nullptr, kSoxrRoomBytes, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) throw std::bad_alloc();
  ::munmap(room, kSoxrRoomBytes);
}

}  // namespace

std::unique_ptr<Resampler> Resampler::Create(uint32_t inRate, uint32_t outRate, unsigned channels) {
  MakeSureOfRoom();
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
    MakeSureOfRoom();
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
