#include "StretchPlan.h"

#include <sched.h>

#include <algorithm>
#include <numeric>
#include <thread>

namespace mixcore {
namespace {

// Stretches planned for each worker, taken in turn by whichever worker is
// free, so that a worker slowed by others on its core does not hold up the
// load.
constexpr unsigned kStretchesPerWorker = 3;

// The cores this process may run on (its CPU affinity), at least one.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

StretchPlan::StretchPlan(const Input& input) {
  // Stretches start on multiples of the grid period: there input frame i
  // and output frame i * outRate / inRate fall on the same instant.
  const uint64_t period = input.inRate / std::gcd(input.inRate, input.outRate);
  unsigned workers = input.workers == 0 ? std::min(UsableCores(), 8u) : input.workers;
  const uint64_t stretchFrames = std::max<uint64_t>(input.stretchFrames, period);
  const unsigned count = static_cast<unsigned>(
      std::min<uint64_t>(uint64_t{workers} * kStretchesPerWorker, input.frames / stretchFrames));
  workers = std::min(workers, count);
  if (workers > 1 && input.splittable) {
    workers_ = workers;
    Split(input, period, count);
    return;
  }
  Stretch whole;
  whole.readTo = input.bounded ? static_cast<int64_t>(input.frames) : -1;
  stretches_.push_back(whole);
}

void StretchPlan::Split(const Input& input, uint64_t period, unsigned count) {
  // Context on each side of a stretch, so the filter around each join sees
  // what a single pass would: several times the high quality filter's
  // reach, which is some hundreds of frames at the slower rate.
  const uint64_t reach = std::max<uint64_t>(4096, uint64_t{4096} * input.inRate / input.outRate);
  const uint64_t context = (reach + period - 1) / period * period;
  const uint64_t length = (input.frames / count + period - 1) / period * period;
  stretches_.resize(count);
  for (unsigned k = 0; k < count; ++k) {
    Stretch& stretch = stretches_[k];
    stretch.seek = true;  // a worker's reader goes on from stretch to stretch
    stretch.keepFrom = static_cast<int64_t>(k * length);
    stretch.readFrom = static_cast<int64_t>(k * length > context ? k * length - context : 0);
    if (k + 1 < count) {
      stretch.keepTo = static_cast<int64_t>((k + 1) * length);
      stretch.readTo = static_cast<int64_t>(std::min(input.frames, (k + 1) * length + context));
    }
  }
}

}  // namespace mixcore
