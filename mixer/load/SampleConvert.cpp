#include "SampleConvert.h"

#include <cstring>

namespace mixcore {
namespace {

// Weights of the mapping to fewer channels. Stereo to mono averages; more
// channels keep the first as left and the second as right, and the rest go
// to both sides at half weight, with the weights of each side summing to one
// so that a sound present in every channel keeps its level.
constexpr float kOthers = 0.5f;
float StereoScale(int inChannels) {
  return 1.0f / (1.0f + kOthers * static_cast<float>(inChannels - 2));
}

// Mixes `frames` frames of `inChannels` down to `outChannels` (outChannels <
// inChannels) and hands each sample to put(index, value), index counting
// samples of the interleaved result.
template <class Put>
inline void MixDown(const float* in, size_t frames, int inChannels, int outChannels, Put put) {
  if (outChannels == 1) {
    const float scale = 1.0f / static_cast<float>(inChannels);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < inChannels; ++c) sum += in[f * inChannels + c];
      put(f, sum * scale);
    }
    return;
  }
  const float scale = StereoScale(inChannels);
  for (size_t f = 0; f < frames; ++f) {
    const float* frame = in + f * inChannels;
    float shared = 0;
    for (int c = 2; c < inChannels; ++c) shared += frame[c];
    put(f * 2, (frame[0] + kOthers * shared) * scale);
    put(f * 2 + 1, (frame[1] + kOthers * shared) * scale);
  }
}

}  // namespace

// A first look with integer operations only, which the compiler turns into
// vector code: a float is NaN or infinite exactly when its exponent bits
// are all set, and adding one to that exponent then carries into the sign
// bit. Blocks without such a sample, nearly all, are left as they are.
void MakeFinite(float* samples, size_t count) {
  uint32_t carried = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &samples[i], sizeof bits);
    carried |= (bits & 0x7F800000u) + 0x00800000u;
  }
  if ((carried & 0x80000000u) == 0) return;
  for (size_t i = 0; i < count; ++i) {
    const float v = samples[i];
    if (!(v - v == 0.0f)) samples[i] = v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
  }
}

void MapChannels(const float* in, size_t frames, int inChannels, float* out, int outChannels) {
  MixDown(in, frames, inChannels, outChannels, [out](size_t i, float v) { out[i] = v; });
}

void MapToInt16(const float* in, size_t frames, int inChannels, int16_t* out, int outChannels) {
  if (inChannels == outChannels) {
    const size_t n = frames * static_cast<size_t>(inChannels);
    for (size_t i = 0; i < n; ++i) out[i] = ToInt16(in[i]);
  } else if (inChannels == 1) {
    for (size_t f = 0; f < frames; ++f) out[f * 2] = out[f * 2 + 1] = ToInt16(in[f]);
  } else {
    MixDown(in, frames, inChannels, outChannels, [out](size_t i, float v) { out[i] = ToInt16(v); });
  }
}

}  // namespace mixcore
