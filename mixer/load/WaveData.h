// A wave held in memory, already in its session's format: interleaved
// 16-bit samples at the session's rate and channel count.
#pragma once

#include <cstdint>
#include <vector>

#include "mixer.h"

namespace mixcore {

struct WaveData {
  MixWaveHandle handle = 0;
  MixSessionHandle session = 0;
  uint16_t channels = 0;
  uint32_t frames = 0;
  std::vector<int16_t> samples;  // frames * channels, exactly
  float gain = 1.0f;             // the wave's level, linear: what its plays start at
};

}  // namespace mixcore
