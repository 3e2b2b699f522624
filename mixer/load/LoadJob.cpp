#include "LoadJob.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "ThreadPriority.h"
#include "ThreadStart.h"

namespace mixcore {
namespace {

// How much lower a load thread's priority is than its creator's.
constexpr int kNiceStep = 10;
constexpr const char* kThreadName = "jingler-load";
constexpr const char* kNoResources = "there are not enough system resources to load it";

std::mutex heldMutex;
std::condition_variable heldChanged;
std::string heldPart;  // guarded by heldMutex

}  // namespace

void LoadJob::HoldLoadsForTest(const std::string& pathPart) {
  {
    const std::lock_guard<std::mutex> lock(heldMutex);
    heldPart = pathPart;
  }
  heldChanged.notify_all();
}

LoadJob::LoadJob(MixLoadHandle handle, MixSessionHandle session, std::string path, uint32_t rate,
                 uint16_t channels, int wakeFd)
    : handle_(handle), session_(session), wakeFd_(wakeFd) {
  const bool started = StartThread(ThreadSite::LoadJob, thread_,
                                   [this, path = std::move(path), rate, channels]() mutable {
                                     Run(std::move(path), rate, channels);
                                   });
  if (!started) {
    // Ends as a load that failed, told through the same wake-up.
    error_ = kNoResources;
    Finish();
  }
}

LoadJob::~LoadJob() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void LoadJob::Run(std::string path, uint32_t rate, uint16_t channels) {
  // Named for the operator's `top -H` and the benchmarks; the loader's
  // workers inherit the name.
  ::pthread_setname_np(::pthread_self(), kThreadName);
  // On a machine with few cores the load must yield to the window and the
  // audio: this thread, and the loader's workers it starts (which inherit
  // it), run at a lower priority.
  LowerThisThreadsPriority(kNiceStep);
  {
    std::unique_lock<std::mutex> lock(heldMutex);
    while (!heldPart.empty() && path.find(heldPart) != std::string::npos &&
           !control_.cancel.load(std::memory_order_relaxed))
      heldChanged.wait_for(lock, std::chrono::milliseconds(10));
  }
  std::unique_ptr<WaveData> wave;
  std::string error;
  try {
    wave = std::make_unique<WaveData>();
    const WaveLoader loader(rate, channels);
    if (loader.Load(path.c_str(), *wave, error, &control_) != LoadResult::Loaded) wave.reset();
  } catch (const std::bad_alloc&) {
    wave.reset();
    error = "there is not enough memory to hold it";
  } catch (const std::exception&) {  // a thread, a mutex or a file the system would not give
    wave.reset();
    error = kNoResources;
  }
  wave_ = std::move(wave);
  error_ = std::move(error);
  Finish();
}

void LoadJob::Finish() {
  ended_.store(true, std::memory_order_release);
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
}

bool LoadJob::Progress(uint64_t* done, uint64_t* total) const {
  const uint64_t all = control_.bytesTotal.load(std::memory_order_relaxed);
  if (all == 0) return false;
  if (done) *done = std::min(control_.bytesDone.load(std::memory_order_relaxed), all);
  if (total) *total = all;
  return true;
}

std::unique_ptr<WaveData> LoadJob::Take(std::string& error) {
  if (thread_.joinable()) thread_.join();
  error = error_;
  return std::move(wave_);
}

}  // namespace mixcore
