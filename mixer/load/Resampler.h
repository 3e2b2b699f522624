// The rate conversion of one pass (libsoxr, high quality, rounded 16-bit
// output, no dither: the same samples whichever stretch they fall in), and
// its drain: output is taken in blocks as it comes, so what the resampler
// buffers inside follows the block and the data, never the rate ratio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct soxr;

namespace mixcore {

// Where the drain hands what the resampler made.
class ResampledSink {
 public:
  // `frames` frames of the resampler's channels; false stops the drain
  // (the result would pass the limit).
  virtual bool Keep(const int16_t* made, size_t frames) = 0;

 protected:
  ~ResampledSink() = default;
};

class Resampler {
 public:
  // Null when libsoxr refuses the rates. Throws std::bad_alloc when memory
  // has all but run out.
  static std::unique_ptr<Resampler> Create(uint32_t inRate, uint32_t outRate, unsigned channels);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Offers `frames` interleaved frames and hands `sink` everything made,
  // until the resampler has nothing more for the input offered so far.
  // `in` null marks the end of the input: then all it still holds comes
  // out. False when the sink stopped it. Throws std::bad_alloc when memory
  // has all but run out.
  bool Drain(const float* in, size_t frames, ResampledSink& sink);

 private:
  // Output frames asked for per call.
  static constexpr size_t kMadeFrames = 4096;

  Resampler(soxr* resampler, unsigned channels);

  soxr* soxr_;
  size_t channels_;
  std::vector<int16_t> made_;
};

}  // namespace mixcore
