#include "ToolkitThreads.h"

#include <QSemaphore>
#include <QThreadPool>

namespace {

// Enough for a small window's painting; they only wait while idle.
constexpr int PoolThreads = 2;
constexpr int StartWaitMs = 2000;

}  // namespace

bool KeepToolkitThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(PoolThreads);
  // Tasks that wait for each other make the pool start every thread now.
  // Static: a task refused its thread, or slow to end, never outlives them.
  static QSemaphore started, release, ended;
  for (int i = 0; i < PoolThreads; ++i) {
    pool->start([] {
      started.release();
      release.acquire();
      ended.release();
    });
  }
  // A thread refused here takes its task with it; the waits are bounded.
  // Not waitForDone: that would retire the threads.
  const bool all = started.tryAcquire(PoolThreads, StartWaitMs);
  release.release(PoolThreads);
  if (all) ended.tryAcquire(PoolThreads, StartWaitMs);
  return all;
}
