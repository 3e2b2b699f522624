// Lowering the calling thread's priority, for work that must yield to the
// window and the audio on a machine with few cores (loading, freeing).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace mixcore {

// Raises the calling thread's nice value by `step` (at most to 19). Linux
// keeps the value per thread, and threads the caller starts later inherit
// it. Failure leaves the priority as it was.
inline void LowerThisThreadsPriority(int step) {
  const int tid = static_cast<int>(::gettid());
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, tid);
  if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(nice + step, 19));
}

}  // namespace mixcore
