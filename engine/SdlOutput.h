// The desktop's audio device through SDL2's audio subsystem. The device
// pulls buffers from its own thread; each is mixed just in time there.
#pragma once

#include <cstdint>
#include <string>

#include "AudioOutput.h"

namespace mixcore {

class SdlOutput final : public AudioOutput {
 public:
  SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels);
  ~SdlOutput() override;

  bool Start(const char** error) override;
  void Stop() override;
  MixOutputKind Kind() const override { return MixOutputKind::Device; }
  uint32_t BufferFrames() const override { return bufferFrames_; }
  bool HasOwnThread() const override { return true; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  MixEngine& engine_;
  const uint32_t rate_;
  const uint16_t channels_;
  uint32_t bufferFrames_;
  uint32_t device_ = 0;  // SDL's device id, 0 = closed
  std::string error_;
};

}  // namespace mixcore
