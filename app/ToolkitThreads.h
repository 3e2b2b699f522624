// The threads of Qt's global pool (parallel painting and image conversion)
// made once at start and kept. Qt waits for ever for a pool thread that the
// system refused it; with the pool full from the start and its threads
// never retired, the loads using up a task limit cannot leave the window
// hanging at its next paint. UI thread, once, with the application made.
#pragma once

// False when the system did not give the pool its threads: Qt would then
// hang at a paint, and the program is not to go on.
bool KeepToolkitThreads();
