// A caller's handle on one load that runs on another thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace mixcore {

// Threads: the loader and any number of other threads use it at once. The
// loader sets bytesTotal (the file's size) before it decodes and raises
// bytesDone as it reads, never past bytesTotal, and to bytesTotal when the
// load succeeds; both may be read at any time for a progress display. Any
// thread may set cancel: the load then stops within one block per worker
// (a few milliseconds), joins its workers and returns
// LoadResult::Cancelled with the wave left empty. The record must outlive
// the Load call it is passed to; one record serves one load at a time.
struct LoadControl {
  std::atomic<bool> cancel{false};
  std::atomic<uint64_t> bytesDone{0};
  std::atomic<uint64_t> bytesTotal{0};
};

}  // namespace mixcore
