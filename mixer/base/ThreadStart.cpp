/*
 * Keeps a lock-free countdown of permitted thread starts per site, which StartThread consults
 * before it creates a thread.
 */
#include "ThreadStart.h"

#include <atomic>

namespace mixcore {
namespace {

// Per site: starts still allowed, or -1 for no limit.
std::atomic<int> allowedStarts[static_cast<size_t>(ThreadSite::Count)] = {-1, -1, -1, -1,
                                                                          -1, -1, -1};

}  // namespace

bool ThreadAllowed(ThreadSite site) {
  std::atomic<int>& allowed = allowedStarts[static_cast<size_t>(site)];
  int left = allowed.load(std::memory_order_relaxed);
  while (left >= 0) {
    if (left == 0) return false;
    // A failed exchange reloads `left`, so of two callers racing for the last start one gets true,
    // the other false.
    if (allowed.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
  return true;
}

void RefuseThreadsForTest(ThreadSite site, int allowed) {
  // With 0 stored, the very next start is refused.
  allowedStarts[static_cast<size_t>(site)].store(allowed, std::memory_order_relaxed);
}

}  // namespace mixcore
