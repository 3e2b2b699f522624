/*
 * Waits by alternating short polls of the notice descriptor with deliveries, and counts threads
 * from the process's task folder.
 */
#include "SlotLoadWait.h"

#include <poll.h>

#include <filesystem>

#include "SlotLoads.h"
#include "SlotTable.h"
#include "mixer.h"

namespace {

bool AnySlotLoading() {
  for (int i = 0; i < SlotCount; ++i)
    if (SlotLoading(i)) return true;
  return false;
}

}  // namespace

bool WaitForSlotLoads(const std::function<void()>& between, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (AnySlotLoading()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ::poll(&p, 1, 20);
    // Runs even when the poll times out, since a held watch may have emptied the descriptor while
    // notices still wait.
    MixDeliverNotices();
    if (between) between();
  }
  if (between) between();
  return true;
}

int ProcessThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}
