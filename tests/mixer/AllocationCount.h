// The bytes the process holds from malloc and its kin, counted by the
// allocator that the loader's memory test binary puts in their place (its
// own .cpp defines it). Under a sanitizer, which brings an allocator of its
// own, nothing is counted and the tests that need it are skipped.
#pragma once

#include <atomic>
#include <cstdint>

#include "SanitizedBuild.h"

#define JINGLER_COUNTS_ALLOCATIONS (!JINGLER_SANITIZED_BUILD)

// Live bytes now, and the most there have been since the peak was last set.
extern std::atomic<int64_t> liveBytes;
extern std::atomic<int64_t> peakBytes;
