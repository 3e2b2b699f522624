// The one door through which remote control starts its threads (the control
// socket's server, the OSC listener): a system out of threads is a false
// return that the caller tells of, never an exception that ends the
// program; tests make it fail. Any thread.
#pragma once

#include <functional>
#include <thread>

// Starts `body` on `thread`, which must be empty. False, with `thread`
// left empty, when no thread could be had.
bool StartRemoteThread(std::thread& thread, std::function<void()> body);

// Tests: while refused, every start fails.
void RefuseRemoteThreadsForTest(bool refused);
