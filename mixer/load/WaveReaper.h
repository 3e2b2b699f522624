// Gives the memory of released waves back off the UI thread. Freeing a
// wave of hundreds of MB takes the freeing thread tens of milliseconds,
// page by page; on the UI thread that would hold the next key press. Small
// waves are freed at once, where they are handed over.
//
// Threads: Dispose and Drain from any thread. The reaper's one worker runs
// only while there is something to free, at a lower priority than the
// window's and the audio's.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "WaveData.h"

namespace mixcore {

class WaveReaper {
 public:
  // The one reaper of the process.
  static WaveReaper& Instance();

  // Frees `wave`, large ones on the worker (on the caller's thread when no
  // worker can be started).
  void Dispose(std::unique_ptr<WaveData> wave);
  // Returns once everything handed over has been freed and the worker has
  // ended.
  void Drain();

  WaveReaper(const WaveReaper&) = delete;
  WaveReaper& operator=(const WaveReaper&) = delete;

 private:
  WaveReaper() = default;
  ~WaveReaper();
  void Work();

  std::mutex mutex_;
  std::vector<std::unique_ptr<WaveData>> queue_;  // guarded by mutex_
  bool working_ = false;                          // guarded by mutex_: the worker runs
  std::thread worker_;                            // joined by Dispose, Drain, the destructor
};

}  // namespace mixcore
