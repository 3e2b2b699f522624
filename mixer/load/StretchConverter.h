// One decode and conversion pass over one stretch of a file: blocks of
// float from libsndfile, mapped to the session's channels, resampled when
// the rates differ, rounded to 16 bits, and the frames of the stretch's
// kept window gathered into chunks.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "PassBudget.h"
#include "Resampler.h"
#include "SampleChunks.h"
#include "StretchPlan.h"

namespace mixcore {

struct ConvertFormat {
  int inChannels;
  int midChannels;  // after mapping, before duplication to stereo
  uint32_t inRate;
  uint32_t outRate;
  uint16_t outChannels;
};

enum class PassResult {
  Done,
  CutShort,  // the data ended before the stretch's keepTo; what was there is kept
  TooLarge,
  NoMemory,  // an allocation failed: the system is short of memory, whatever the wave's size
  Failed,    // the rates cannot be converted
  Cancelled,
};

class StretchConverter final : private ResampledSink {
 public:
  // `claimedFrames` (the planned count of input frames, 0 when the header
  // gives none) only sizes the block buffer of a short file. `file`,
  // `budget` and `out` outlive the converter.
  StretchConverter(SNDFILE* file, const ConvertFormat& format, const Stretch& stretch,
                   int64_t claimedFrames, PassBudget& budget, SampleChunks& out);

  // Converts the stretch into `out`. Call once.
  PassResult Run();

 private:
  size_t BlockFrames(int64_t claimedFrames) const;
  PassResult ConvertBlocks();
  bool ConvertBlock(size_t frames);
  // Narrows [from_, to_) to the output frames of the `frames` made now that
  // fall inside the kept window; false when keeping them would pass the
  // limit.
  bool Window(size_t frames);
  bool Keep(const int16_t* made, size_t frames) override;

  SNDFILE* file_;
  const ConvertFormat format_;
  const Stretch stretch_;
  PassBudget& budget_;
  SampleChunks& out_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<float> input_;
  std::vector<float> mapped_;
  uint64_t skip_;          // output frames before the kept window
  uint64_t end_;           // output frame that ends the kept window
  uint64_t produced_ = 0;  // output frames made so far, kept or not
  uint64_t from_ = 0;
  uint64_t to_ = 0;
  int64_t position_;    // input frames read so far
  bool ended_ = false;  // the data ran out before readTo
};

}  // namespace mixcore
