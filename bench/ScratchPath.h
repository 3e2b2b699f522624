// The benchmarks' scratch folder: made at the first use, removed with
// everything in it when the process ends.
#pragma once

#include <string>

// The path of `name` inside the folder; "" + name when no folder could be
// made. Single-threaded: call from the benchmark's main thread.
std::string ScratchPath(const std::string& name);
