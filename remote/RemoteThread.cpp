/*
 * Turns the exceptions std::thread throws when threads or memory run out into a false return, with
 * a flag that lets tests force that result.
 */
#include "RemoteThread.h"

#include <atomic>
#include <new>
#include <system_error>

namespace {

std::atomic<bool> refusedForTest{false};

}  // namespace

bool StartRemoteThread(std::thread& thread, std::function<void()> body) {
  if (refusedForTest.load(std::memory_order_relaxed)) return false;
  try {
    // A throwing constructor never reaches the assignment, so `thread` stays as it was. Assigning
    // over a joinable std::thread would end the program.
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void RefuseRemoteThreadsForTest(bool refused) {
  refusedForTest.store(refused, std::memory_order_relaxed);
}
