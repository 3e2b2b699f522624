#include "WaveReaper.h"

#include "ThreadPriority.h"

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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(wave));
    if (working_) return;
    // A worker that has ended is joined (at once) before the next starts.
    finished = std::move(worker_);
    working_ = true;
    worker_ = std::thread([this] { Work(); });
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
