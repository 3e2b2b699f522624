// An output without sound that still keeps real time: its thread renders one
// buffer, then sleeps until that buffer would have played, so plays end and
// their notices come when they would on a device.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "AudioOutput.h"
#include "WakeSignal.h"

namespace mixcore {

class SilentOutput final : public AudioOutput {
 public:
  SilentOutput(MixEngine& engine, uint32_t rate, uint16_t channels);
  ~SilentOutput() override;

  bool Start(const char** error) override;
  void Stop() override;
  MixOutputKind Kind() const override { return MixOutputKind::Silent; }
  uint32_t BufferFrames() const override { return bufferFrames_; }
  bool HasOwnThread() const override { return true; }

 private:
  void Run();

  MixEngine& engine_;
  const uint32_t rate_;
  const uint32_t bufferFrames_;
  std::vector<int16_t> buffer_;
  std::atomic<bool> running_{false};
  WakeSignal stop_;  // raised by Stop: the thread leaves its wait at once
  std::thread thread_;
};

}  // namespace mixcore
