#include "OutputReport.h"

#include <atomic>
#include <cstdio>

namespace mixcore {
namespace {

std::atomic<bool> reached{false};
std::atomic<bool> toldNone{false};
std::atomic<bool> toldNoRewrites{false};

const char* Reason(const char* reason, const char* otherwise) {
  return reason != nullptr && *reason != '\0' ? reason : otherwise;
}

}  // namespace

void OutputReport::Reached() { reached.store(true, std::memory_order_relaxed); }

void OutputReport::Missing(const char* reason) {
  if (reached.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "jingler: the audio output was lost (%s); playing silently meanwhile\n",
                 Reason(reason, "the device stopped"));
    return;
  }
  if (toldNone.exchange(true, std::memory_order_relaxed)) return;
  std::fprintf(stderr, "jingler: no audio output available (%s); playing silently\n",
               Reason(reason, "the device did not open"));
}

void OutputReport::Back() {
  Reached();
  std::fprintf(stderr, "jingler: the audio output is back\n");
}

void OutputReport::RanDry(uint32_t bufferedMs) {
  std::fprintf(stderr, "jingler: the sound server ran dry; the output now keeps %u ms buffered\n",
               static_cast<unsigned>(bufferedMs));
}

void OutputReport::NoRewrites() {
  if (toldNoRewrites.exchange(true, std::memory_order_relaxed)) return;
  std::fprintf(stderr,
               "jingler: the sound server does not take rewrites of its buffer; "
               "a press waits behind what is buffered\n");
}

void OutputReport::ResetForTest() {
  reached.store(false);
  toldNone.store(false);
  toldNoRewrites.store(false);
}

}  // namespace mixcore
