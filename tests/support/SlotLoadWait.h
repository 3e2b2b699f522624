// Waiting in tests for the slots' background loads to end.
#pragma once

#include <chrono>
#include <functional>

// Delivers the mixer's notices (and runs `between`, when given, after each
// delivery: a window's message loop, say) until no slot's load is under way.
// False when that has not happened within `limit`: a guard against a hang,
// not a measure of speed. UI thread.
bool WaitForSlotLoads(const std::function<void()>& between = {},
                      std::chrono::milliseconds limit = std::chrono::seconds(120));

// The threads the process runs now, from /proc: for checking that no load
// leaves one behind.
int ProcessThreadCount();
