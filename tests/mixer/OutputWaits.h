// What the tests of the outputs that run by themselves share: the private
// sound server that with_pulse.sh starts, a play handed to the engine, and
// waiting for an output's state.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "MixCommand.h"
#include "MixEngine.h"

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

// Opens channel 0 and plays `wave` there, `loops` more times, its end
// told to window `notify` (0: none).
inline bool SendPlay(MixEngine& engine, const std::vector<int16_t>& wave, uint16_t loops,
                     MixWindowHandle notify = 0) {
  MixCommand open;
  open.kind = MixCommand::Kind::OpenChannels;
  open.mask = 1;
  MixCommand play;
  play.kind = MixCommand::Kind::Play;
  play.play.samples = wave.data();
  play.play.frames = static_cast<uint32_t>(wave.size());
  play.play.wave = 1;
  play.play.notifyWindow = notify;
  play.play.loopsLeft = loops;
  return engine.Send(open) && engine.Send(play);
}

}  // namespace mixcore
