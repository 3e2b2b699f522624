/*
 * Renders the engine's sound into a buffer that goes to no device, paced by a clock. Start
 * launches one thread that loops in Run until Stop clears the flag, wakes it and joins.
 */
#include "SilentOutput.h"

#include "BufferClock.h"
#include "MixEngine.h"
#include "ThreadStart.h"

namespace mixcore {

SilentOutput::SilentOutput(MixEngine& engine, uint32_t rate, uint16_t channels)
    : engine_(engine),
      rate_(rate),
      bufferFrames_(PreferredBufferFrames(rate)),
      buffer_(static_cast<size_t>(bufferFrames_) * channels) {}

SilentOutput::~SilentOutput() { Stop(); }

bool SilentOutput::Start(const char** error) {
  if (thread_.joinable()) return true;
  running_.store(true, std::memory_order_relaxed);
  if (StartThread(ThreadSite::SilentOutput, thread_, [this] { Run(); })) return true;
  if (error) *error = "the sound output's thread could not be started";
  return false;
}

void SilentOutput::Stop() {
  if (!thread_.joinable()) return;
  running_.store(false, std::memory_order_relaxed);
  stop_.Raise();
  thread_.join();
}

// The epoch is read before the flag is tested, so a Stop landing between the test and the wait
// still ends the wait early instead of costing a buffer's time.
void SilentOutput::Run() {
  BufferClock clock(bufferFrames_, rate_);
  for (;;) {
    const uint32_t epoch = stop_.Epoch();
    if (!running_.load(std::memory_order_relaxed)) break;
    engine_.Render(buffer_.data(), bufferFrames_);
    clock.Advance();
    stop_.WaitPast(epoch, clock.Due());
  }
}

}  // namespace mixcore
