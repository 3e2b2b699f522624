// Whether the system still gives the process threads. The toolkit starts
// threads of its own (the display's event reader, the session bus) and
// waits for ever when the system refuses one, as under a task limit
// (RLIMIT_NPROC, a container's pids limit) all but used up; the program
// asks first, and ends with one line instead of hanging.
#pragma once

// Starts `count` threads that all live at once, then ends them. True when
// every one could be made. Any thread; returns within milliseconds.
bool ThreadsCanBeHad(unsigned count);
