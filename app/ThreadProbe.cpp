#include "ThreadProbe.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

size_t ThreadsNow() {
  std::error_code ec;
  size_t n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
       it.increment(ec))
    ++n;
  return n;
}

}  // namespace

bool ThreadsCanBeHad(unsigned count) {
  const size_t before = ThreadsNow();
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::vector<std::thread> threads;
  threads.reserve(count);
  bool all = true;
  for (unsigned i = 0; i < count && all; ++i) {
    try {
      // Each waits until all were tried, so that they count at the same time.
      threads.emplace_back([&] {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return release; });
      });
    } catch (const std::system_error&) {
      all = false;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  released.notify_all();
  for (std::thread& thread : threads) thread.join();
  // A joined thread still counts towards the task limit until the system
  // has reaped it, a moment later: the threads made next must not find the
  // probe's in their way.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (ThreadsNow() > before && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return all;
}
