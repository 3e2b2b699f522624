// A word that one thread bumps to wake another that waits for it, with a
// deadline: a futex underneath, so the waiter sleeps in the kernel and the
// bump costs a system call only while someone waits.
//
// Threads: Raise from any thread, the audio callback included (no
// allocation, no lock, no call out besides the futex wake). Epoch and
// WaitPast from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace mixcore {

class WakeSignal {
 public:
  using Clock = std::chrono::steady_clock;

  // The current epoch: take it before checking the condition waited for.
  uint32_t Epoch() const { return word_.load(std::memory_order_acquire); }
  // Starts a new epoch and wakes every waiter.
  void Raise();
  // Returns once the epoch differs from `epoch` or `deadline` has passed
  // (Clock::time_point::max() for none). May return early; callers
  // re-check their condition.
  void WaitPast(uint32_t epoch, Clock::time_point deadline);

 private:
  std::atomic<uint32_t> word_{0};
  std::atomic<uint32_t> waiters_{0};
};

}  // namespace mixcore
