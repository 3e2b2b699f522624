#include "SdlOutput.h"

#include <SDL.h>

#include "MixEngine.h"

namespace mixcore {
namespace {

// SDL's audio subsystem is started once, at the first device opened, and
// stays up for the rest of the run.
bool StartAudioSubsystem(std::string& error) {
  static bool started = false;
  if (started) return true;
  // The host owns the process's signals: SDL's own SIGINT/SIGTERM handlers
  // would turn them into quit events nobody reads, and the program would
  // ignore Ctrl+C and kill.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started = true;
  return true;
}

}  // namespace

SdlOutput::SdlOutput(MixEngine& engine, uint32_t rate, uint16_t channels)
    : engine_(engine), rate_(rate), channels_(channels), bufferFrames_(PreferredBufferFrames(rate)) {}

SdlOutput::~SdlOutput() { Stop(); }

bool SdlOutput::Start(const char** error) {
  if (device_ != 0) return true;
  error_.clear();
  if (!StartAudioSubsystem(error_)) {
    if (error) *error = error_.c_str();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(rate_);
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels_);
  want.samples = static_cast<Uint16>(PreferredBufferFrames(rate_));
  want.callback = [](void* self, Uint8* stream, int length) {
    Callback(self, stream, length);
  };
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes, so the
  // engine always renders in the session's own format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    error_ = SDL_GetError();
    if (error) *error = error_.c_str();
    return false;
  }
  device_ = device;
  bufferFrames_ = have.samples;
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void SdlOutput::Stop() {
  if (device_ == 0) return;
  // Closing waits for a callback under way to return; afterwards the
  // device's thread never enters the engine again.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlOutput::Callback(void* self, uint8_t* stream, int length) {
  auto* output = static_cast<SdlOutput*>(self);
  const size_t frames = static_cast<size_t>(length) / (sizeof(int16_t) * output->channels_);
  output->engine_.Render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace mixcore
