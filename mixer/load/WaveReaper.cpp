#include "WaveReaper.h"

#include "ThreadPriority.h"
#include "ThreadStart.h"

namespace mixcore {
namespace {

// Below this, freeing costs less than handing over.
constexpr size_t kFreeAtOnceBytes = size_t{1} << 20;
// Freeing yields to the window and the audio, as loading does.
constexpr int kNiceStep = 10;

}  // namespace

WaveReaper& WaveReaper::Instance() {
  static WaveReaper reaper;
  return reaper;
}

WaveReaper::~WaveReaper() { Drain(); }

void WaveReaper::Dispose(std::unique_ptr<WaveData> wave) {
  if (!wave || wave->samples.size() * sizeof(int16_t) < kFreeAtOnceBytes) return;
  std::thread finished;
  std::vector<std::unique_ptr<WaveData>> unreaped;  // freed last, outside the lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(wave));
    if (working_) return;
    // A worker that has ended is joined (at once) before the next starts.
    finished = std::move(worker_);
    working_ = StartThread(ThreadSite::Reaper, worker_, [this] { Work(); });
    // Without a worker the caller frees it all, as it would a small wave.
    if (!working_) unreaped.swap(queue_);
  }
  if (finished.joinable()) finished.join();
}

void WaveReaper::Drain() {
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    worker = std::move(worker_);
  }
  if (worker.joinable()) worker.join();
}

void WaveReaper::Work() {
  LowerThisThreadsPriority(kNiceStep);
  for (;;) {
    std::vector<std::unique_ptr<WaveData>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        working_ = false;
        return;
      }
      batch.swap(queue_);
    }
    batch.clear();
  }
}

}  // namespace mixcore
