// What the tests of the outputs that run by themselves share: the private
// sound server that with_pulse.sh starts, and waiting for an output's state.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace mixcore {

// The private server's pid (JINGLER_TEST_PULSE_PID); 0 when there is none.
inline pid_t ServerPid() {
  const char* pid = std::getenv("JINGLER_TEST_PULSE_PID");
  return pid ? static_cast<pid_t>(std::atoi(pid)) : 0;
}

// Polls `done` every 5 ms for up to `seconds`; true once it held.
inline bool Within(double seconds, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace mixcore
