// The output that renders nothing by itself: the UI thread asks for frames
// through MixRenderOffline and gets exactly what a device would be handed.
#pragma once

#include "AudioOutput.h"

namespace mixcore {

class OfflineOutput final : public AudioOutput {
 public:
  explicit OfflineOutput(uint32_t rate) : bufferFrames_(PreferredBufferFrames(rate)) {}

  bool Start(const char**) override { return true; }
  void Stop() override {}
  MixOutputKind Kind() const override { return MixOutputKind::Offline; }
  uint32_t BufferFrames() const override { return bufferFrames_; }
  bool HasOwnThread() const override { return false; }

 private:
  uint32_t bufferFrames_;
};

}  // namespace mixcore
