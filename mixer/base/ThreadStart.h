// The one door through which the library starts its threads. A system out
// of threads (a task limit, no address space left for a stack) is then a
// failure that each caller handles where it stands, never an exception
// that ends the program, and a test can make any site fail.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace mixcore {

enum class ThreadSite : uint8_t {
  LoadJob,        // one per load
  LoadWorker,     // a load's stretch workers
  Reaper,         // frees released waves
  SilentOutput,   // renders for the silent output
  SdlSupervisor,  // the SDL output's supervisor
  SdlOpener,      // opens and closes SDL devices
  PulseLoop,      // libpulse's main loop thread
  Count
};

// False while a test refuses threads at `site` (counting this call as one
// start). Also asked before another library starts a thread for us.
bool ThreadAllowed(ThreadSite site);

// Tests: after `allowed` more starts at `site`, every start there fails;
// -1 lets them all through again.
void RefuseThreadsForTest(ThreadSite site, int allowed);

// Starts `body` on `thread`, which must be empty. False, with `thread`
// left empty, when no thread could be had.
template <typename Body>
bool StartThread(ThreadSite site, std::thread& thread, Body&& body) {
  if (!ThreadAllowed(site)) return false;
  try {
    thread = std::thread(std::forward<Body>(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace mixcore
