// One wave file loaded off the UI thread: a thread of the job's own runs the
// loader (whose workers it may fan out to), at a lower priority than the
// window's and the audio's, and keeps the result until the UI thread takes
// it. Its threads are named "jingler-load". The job never touches a session: the wave joins one only
// when the UI thread lands it.
//
// Threads: construct, Take and destroy on the UI thread; Cancel, Ended and
// Progress from any thread. The job's thread writes `wakeFd` (an eventfd)
// once, when its work has ended, so the UI thread's notice watch sees it.
// A job whose thread the system does not give ends at once, failed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "WaveData.h"
#include "WaveLoader.h"
#include "mixer.h"

namespace mixcore {

class LoadJob {
 public:
  // Starts loading `path` at `rate` Hz and `channels` channels for session
  // `session` at once.
  LoadJob(MixLoadHandle handle, MixSessionHandle session, std::string path, uint32_t rate,
          uint16_t channels, int wakeFd);
  // Cancels the load and waits for the thread, which stops at the loader's
  // next chance to.
  ~LoadJob();

  LoadJob(const LoadJob&) = delete;
  LoadJob& operator=(const LoadJob&) = delete;

  MixLoadHandle Handle() const { return handle_; }
  MixSessionHandle Session() const { return session_; }

  // Asks the load to stop, which it does within a block of the loader's;
  // its result, if it ends anyway, is never taken.
  void Cancel() { control_.cancel.store(true, std::memory_order_relaxed); }
  // The thread's work is over: Take returns at once.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

  // Bytes of the file read and in all; false while the size is not known.
  bool Progress(uint64_t* done, uint64_t* total) const;

  // Once Ended: joins the thread and hands over the wave (null on failure)
  // and, on failure, the reason in an operator's words.
  std::unique_ptr<WaveData> Take(std::string& error);

  // For tests that need a load still under way whatever the machine's
  // speed: a job whose path contains `pathPart` waits before it reads
  // anything until a later call names another part, or none (""). A held
  // job still ends at once when cancelled. Any thread.
  static void HoldLoadsForTest(const std::string& pathPart);

 private:
  void Run(std::string path, uint32_t rate, uint16_t channels);
  // Marks the work over and wakes the UI thread.
  void Finish();

  const MixLoadHandle handle_;
  const MixSessionHandle session_;
  const int wakeFd_;
  LoadControl control_;
  std::atomic<bool> ended_{false};
  // Written by the job's thread before ended_ is set, read after.
  std::unique_ptr<WaveData> wave_;
  std::string error_;
  // Last: started once everything it reads exists.
  std::thread thread_;
};

}  // namespace mixcore
