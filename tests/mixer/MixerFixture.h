// A mixer session on the offline output for tests: all channels open and
// active, waves made from sample vectors, frames rendered on demand and
// end-of-play notices collected through MixPump.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "MixerTestWaves.h"
#include "mixer.h"

namespace mixertest {

struct Notice {
  MixWindowHandle window;
  uint16_t message;
  bool operator==(const Notice&) const = default;
};

inline void PrintTo(const Notice& n, std::ostream* os) {
  *os << "{window " << n.window << ", message " << n.message << "}";
}

// The length of the fade every cut gets.
inline constexpr size_t kRampFrames = 64;

// The threads the process runs now, from /proc/self/task.
int ThreadCount();
// Waits up to a minute for the process to run `count` threads or fewer:
// true once it does.
bool WaitForThreadCount(int count);
// Waits up to a minute until no load thread ("jingler-load", a job's or
// its workers') runs: true once none does. Unlike the count of all
// threads, this is not held up by a thread an earlier case left starting
// or ending in the same process. A load thread names itself as it starts:
// for loads begun before one that has been told of.
bool WaitForNoLoadThread();

class OfflineMixer {
 public:
  // rateCode 11, 22 or 44; channels 1 or 2.
  explicit OfflineMixer(uint16_t rateCode = 44, uint16_t channels = 1);
  ~OfflineMixer();
  OfflineMixer(const OfflineMixer&) = delete;
  OfflineMixer& operator=(const OfflineMixer&) = delete;

  MixSessionHandle Session() const { return session_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }

  // A wave holding exactly `samples` (interleaved, session format).
  MixWaveHandle Load(const std::vector<int16_t>& samples);
  // A wave of `frames` frames all of value `value`.
  MixWaveHandle LoadConstant(int16_t value, size_t frames);

  uint16_t Play(MixWaveHandle wave, int16_t channel, uint32_t flags = 0, uint16_t loops = 0,
                MixWindowHandle notify = 0);

  std::vector<int16_t> Render(size_t frames);

  // Runs MixPump and returns every notice delivered so far.
  const std::vector<Notice>& Pump();

 private:
  static void Sink(void* context, MixWindowHandle window, uint16_t message);

  TempDir dir_;
  int files_ = 0;
  MixSessionHandle session_ = 0;
  int rate_ = 0;
  int channels_ = 0;
  std::vector<Notice> notices_;
};

// Frames 0..n-1 of interleaved `samples` in channel `channel`.
std::vector<int16_t> ChannelOf(const std::vector<int16_t>& samples, int channels, int channel);

}  // namespace mixertest
