// Reads a wave file into memory in a session's format: decoded by
// libsndfile, its channels mapped to the session's count, resampled once to
// the session's rate by libsoxr (high quality), stored as 16-bit samples.
//
// Threads: any one thread at a time per loader; loaders share nothing.
#pragma once

#include <cstdint>
#include <string>

#include "WaveData.h"

namespace mixcore {

class WaveLoader {
 public:
  // The largest wave held in memory, in bytes of 16-bit samples.
  static constexpr uint64_t kDefaultLimitBytes = uint64_t{1} << 30;

  WaveLoader(uint32_t rate, uint16_t channels, uint64_t limitBytes = kDefaultLimitBytes);

  // Fills `wave`'s channels, frames and samples from the file at `path`
  // (UTF-8). On failure returns false, leaves `wave` empty and puts the
  // reason in `error`, worded for an operator. Never reads past what the
  // file holds, whatever its header claims: a header promising more data
  // than there is gives the frames that are there.
  bool Load(const char* path, WaveData& wave, std::string& error) const;

 private:
  uint32_t rate_;
  uint16_t channels_;
  uint64_t limitBytes_;
};

}  // namespace mixcore
