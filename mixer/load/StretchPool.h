// Converts the stretches of a plan: a single pass on the caller's thread
// and its already open decoder, or stretches side by side on workers, each
// with a decoder of its own over the shared source. The workers live only
// during Run; when the system gives fewer than planned, the caller's thread
// works beside those it gave.
#pragma once

#include <sndfile.h>

#include <vector>

#include "PassBudget.h"
#include "SampleChunks.h"
#include "StretchConverter.h"
#include "StretchPlan.h"
#include "WaveSource.h"

namespace mixcore {

class StretchPool {
 public:
  // `source` and `budget` outlive the pool.
  StretchPool(const WaveSource& source, const ConvertFormat& format, int64_t claimedFrames,
              PassBudget& budget);

  // Converts every stretch of `plan`; a single pass reads from `file`.
  // Memory running out in a worker counts as NoMemory for its stretch.
  void Run(const StretchPlan& plan, SNDFILE* file);

  // Per stretch, in order.
  std::vector<SampleChunks>& Parts() { return parts_; }
  const std::vector<PassResult>& Results() const { return results_; }

 private:
  void Work(const StretchPlan& plan);

  const WaveSource& source_;
  const ConvertFormat format_;
  const int64_t claimedFrames_;
  PassBudget& budget_;
  std::vector<SampleChunks> parts_;
  std::vector<PassResult> results_;
  std::atomic<unsigned> next_{0};
};

}  // namespace mixcore
