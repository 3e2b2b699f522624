// The bytes the process holds from malloc and its kin, counted by the
// allocator that the loader's memory test binary puts in their place (its
// own .cpp defines it). Under a sanitizer, which brings an allocator of its
// own, nothing is counted and the tests that need it are skipped.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define JINGLER_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define JINGLER_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef JINGLER_COUNTS_ALLOCATIONS
#define JINGLER_COUNTS_ALLOCATIONS 1
#endif

// Live bytes now, and the most there have been since the peak was last set.
extern std::atomic<int64_t> liveBytes;
extern std::atomic<int64_t> peakBytes;
