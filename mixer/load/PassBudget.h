// What every conversion pass of one load shares: the samples it may still
// keep, so that stretches side by side stay within the limit together, and
// the caller's wish to stop. Any thread; all passes of a load use one.
#pragma once

#include <atomic>
#include <cstdint>

namespace mixcore {

class PassBudget {
 public:
  // `cancel` may be null: nobody can stop the load.
  PassBudget(uint64_t limitSamples, const std::atomic<bool>* cancel)
      : limit_(limitSamples), cancel_(cancel) {}

  // Claims room for `samples` more kept samples; false once the limit would
  // be passed.
  bool Take(uint64_t samples) {
    return taken_.fetch_add(samples, std::memory_order_relaxed) + samples <= limit_;
  }
  bool Cancelled() const { return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed); }
  uint64_t LimitSamples() const { return limit_; }

 private:
  const uint64_t limit_;
  const std::atomic<bool>* cancel_;
  std::atomic<uint64_t> taken_{0};
};

}  // namespace mixcore
