// Sample conversions of the wave loader: float to 16-bit, non-finite
// samples made safe, and the mapping of a file's channels onto a session's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mixcore {

// Scales, clamps and rounds to nearest, ties to even (as lrint does in the
// default rounding mode) without a library call: adding 1.5 * 2^23 leaves a
// float of this range no fraction bits. NaN becomes 0 and an infinity full
// scale: every comparison with NaN is false, so it falls through to 0, and
// no value outside the int range ever reaches the cast.
inline int16_t ToInt16(float v) {
  const float scaled = v * 32768.0f;
  const float clamped = scaled >= -32768.0f ? (scaled <= 32767.0f ? scaled : 32767.0f)
                                            : (scaled < -32768.0f ? -32768.0f : 0.0f);
  const float rounded = (clamped + 12582912.0f) - 12582912.0f;
  return static_cast<int16_t>(static_cast<int>(rounded));
}

// The resampler's filter would spread one NaN or infinity over hundreds of
// frames; before it, NaN becomes silence and an infinity full scale, as
// ToInt16 makes them on the paths without it.
void MakeFinite(float* samples, size_t count);

// Maps one block to fewer channels, still as float, for the resampler.
void MapChannels(const float* in, size_t frames, int inChannels, float* out, int outChannels);

// Maps and rounds in one pass: `frames` frames of `inChannels` floats into
// `outChannels` 16-bit samples (mono is doubled into stereo).
void MapToInt16(const float* in, size_t frames, int inChannels, int16_t* out, int outChannels);

}  // namespace mixcore
