/*
 * Renders the engine at a device's pace on a thread of its own and drops the samples. Start
 * launches Run, which mixes one buffer per period; Stop clears the flag, cuts the wait short and
 * joins.
 */
#include "SilentOutput.h"

#include <chrono>

#include "MixEngine.h"

namespace mixcore {

SilentOutput::SilentOutput(MixEngine& engine, uint32_t rate, uint16_t channels)
    : engine_(engine),
      rate_(rate),
      bufferFrames_(PreferredBufferFrames(rate)),
      buffer_(static_cast<size_t>(bufferFrames_) * channels) {}

SilentOutput::~SilentOutput() { Stop(); }

bool SilentOutput::Start(const char**) {
  // Assigning over a joinable std::thread would terminate the program, so a second Start changes
  // nothing.
  if (thread_.joinable()) return true;
  running_.store(true, std::memory_order_relaxed);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SilentOutput::Stop() {
  if (!thread_.joinable()) return;
  running_.store(false, std::memory_order_relaxed);
  stop_.Raise();
  thread_.join();
}

void SilentOutput::Run() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(bufferFrames_) / rate_));
  auto due = Clock::now();
  for (;;) {
    // Read before the flag: a Raise that lands between the check and the wait is then already past
    // this epoch, and Stop need not sit out the period.
    const uint32_t epoch = stop_.Epoch();
    if (!running_.load(std::memory_order_relaxed)) break;
    engine_.Render(buffer_.data(), bufferFrames_);
    // Stepping from the last due time, not from now, keeps render time from adding up as drift; at
    // 44100 Hz a step is 384 frames, about 8.7 ms.
    due += period;
    const auto now = Clock::now();
    // After a long stall (a suspended machine, say) start counting afresh
    // rather than racing through the backlog.
    if (now - due > std::chrono::milliseconds(250)) due = now;
    stop_.WaitPast(epoch, due);
  }
}

}  // namespace mixcore
