/*
 * Keeps a counter that doubles as a futex word: raising bumps it and then looks for waiters, while
 * waiting registers first and then compares it with the caller's epoch.
 */
#include "WakeSignal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace mixcore {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic");

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

}  // namespace

void WakeSignal::Raise() {
  // Both sides use sequentially consistent order on the word and the waiter
  // count, so a waiter that registered before this bump is always woken.
  word_.fetch_add(1, std::memory_order_seq_cst);
  if (waiters_.load(std::memory_order_seq_cst) != 0)
    Futex(&word_, FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
}

void WakeSignal::WaitPast(uint32_t epoch, Clock::time_point deadline) {
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  while (word_.load(std::memory_order_seq_cst) == epoch) {
    timespec timeout{};
    const timespec* limit = nullptr;
    if (deadline != Clock::time_point::max()) {
      // FUTEX_WAIT takes a relative timeout, so the time left is worked out afresh on each pass;
      // an early wake never extends the deadline.
      const auto left = deadline - Clock::now();
      if (left <= Clock::duration::zero()) break;
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      // 1,500,000,000 ns left becomes 1 s and 500,000,000 ns.
      timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
      timeout.tv_nsec = static_cast<long>(ns % 1000000000);
      limit = &timeout;
    }
    // The kernel sleeps only if the word still equals `epoch`, so a bump since the loop's check
    // makes this return at once.
    Futex(&word_, FUTEX_WAIT_PRIVATE, epoch, limit);
  }
  waiters_.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace mixcore
