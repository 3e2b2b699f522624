// Reads a wave file into memory in a session's format: decoded by
// libsndfile, its channels mapped to the session's count, resampled once to
// the session's rate by libsoxr (high quality), stored as 16-bit samples.
// A plain 16-bit file already in the session's format is read straight
// into the result.
//
// The file decides the length: an encoding with frames of a fixed size is
// read up to what the file's size can hold, and every other (FLAC, Vorbis,
// Opus, MPEG) to the end of its data. Memory follows the data, never the
// header: no size the file declares sizes a buffer, the block buffers are
// bounded whatever the rate ratio or channel count, and a load peaks at a
// few MB plus twice its result.
//
// A long file whose seeks land exactly (fixed-size frames, FLAC) is cut into
// stretches decoded and resampled side by side on worker threads. Each
// stretch starts on a frame where the input and output sample grids meet and
// is resampled with enough of its neighbours around it that the filter sees
// the same signal as in one pass, so the joins are inaudible (within one
// least significant bit of a single pass).
//
// The pieces: WaveSource and FileView (the bytes, and each decoder's view of
// them), FrameBound (the planned length, and the cut of a padded last
// block), StretchPlan and StretchPool (the stretches and their workers),
// StretchConverter with Resampler (one pass, and the resampler's drain),
// SampleConvert and SampleChunks, PassBudget (the limit and the cancel), and
// LoadWording (the reasons given to an operator).
//
// Threads: any one thread at a time per loader; loaders share nothing. The
// workers live only during Load. A load may run on any thread; another
// thread watches or stops it through a LoadControl.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "LoadControl.h"
#include "WaveData.h"

namespace mixcore {

enum class LoadResult {
  Loaded,     // the wave is filled, the error empty
  Failed,     // the wave is empty, the error says why, worded for an operator
  Cancelled,  // LoadControl::cancel was seen; the wave is empty
};

class WaveLoader {
 public:
  // The largest wave held in memory, in bytes of 16-bit samples.
  static constexpr uint64_t kDefaultLimitBytes = uint64_t{1} << 30;
  // Input frames below which a stretch is not worth a thread of its own.
  static constexpr uint32_t kDefaultStretchFrames = 131072;

  struct Options {
    uint64_t limitBytes = kDefaultLimitBytes;
    unsigned workers = 0;  // 0: one per core the process may use, at most 8; 1: a single pass
    uint32_t stretchFrames = kDefaultStretchFrames;
  };

  WaveLoader(uint32_t rate, uint16_t channels);
  WaveLoader(uint32_t rate, uint16_t channels, Options options);

  // Fills `wave`'s channels, frames and samples from the file at `path`
  // (UTF-8). On failure returns false, leaves `wave` empty and puts the
  // reason in `error`, worded for an operator. Never reads past what the
  // file holds, whatever its header claims: a header promising more data
  // than there is gives the frames that are there.
  bool Load(const char* path, WaveData& wave, std::string& error) const;

  // As Load, from an image of a whole file held in memory (`size` bytes),
  // for tools and tests that have no file to name.
  bool LoadImage(const void* bytes, size_t size, WaveData& wave, std::string& error) const;

  // As the calls above, watched and stoppable through `control` (may be
  // null: then as above, never Cancelled).
  LoadResult Load(const char* path, WaveData& wave, std::string& error, LoadControl* control) const;
  LoadResult LoadImage(const void* bytes, size_t size, WaveData& wave, std::string& error,
                       LoadControl* control) const;

 private:
  uint32_t rate_;
  uint16_t channels_;
  Options options_;
};

}  // namespace mixcore
