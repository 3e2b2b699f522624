// minimal_sdl: the smallest SDL2 client that plays a sound on demand, the
// reference the program's SDL fallback is measured against: one device
// with SDL's own callback, 384-frame buffers (8.7 ms) as the program asks.
//
//   minimal_sdl [--open-per-press] [--loop] SAMPLES
//
// SAMPLES: raw signed 16-bit mono at 44.1 kHz, played as 44.1 kHz stereo.
// Each byte read on stdin starts SAMPLES from its beginning (a "press");
// with --loop, SAMPLES loops and stdin is not read. The device runs all the
// time unless --open-per-press opens it at each press. The server's share
// of the buffering is SDL's, set as for the program with PULSE_LATENCY_MSEC.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Client {
  std::vector<int16_t> sound;
  size_t position = SIZE_MAX;
  bool loopSound = false;
};

void Callback(void* self, Uint8* stream, int length) {
  auto* c = static_cast<Client*>(self);
  auto* out = reinterpret_cast<int16_t*>(stream);
  for (int f = 0; f < length / 4; ++f) {
    int16_t v = 0;
    if (c->position < c->sound.size()) v = c->sound[c->position++];
    if (c->loopSound && c->position >= c->sound.size()) c->position = 0;
    out[2 * f] = out[2 * f + 1] = v;
  }
}

SDL_AudioDeviceID Open(Client& c) {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 384;
  want.callback = Callback;
  want.userdata = &c;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

}  // namespace

int main(int argc, char** argv) {
  Client c;
  bool openPerPress = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--open-per-press")
      openPerPress = true;
    else if (a == "--loop")
      c.loopSound = true;
    else
      path = argv[i];
  }
  if (path == nullptr) {
    std::fprintf(stderr, "usage: minimal_sdl [--open-per-press] [--loop] SAMPLES\n");
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  c.sound.resize(bytes.size() / 2);
  std::memcpy(c.sound.data(), bytes.data(), c.sound.size() * 2);
  if (c.loopSound) c.position = 0;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioDeviceID device = openPerPress ? 0 : Open(c);
  if (!openPerPress && device == 0) {
    std::fprintf(stderr, "minimal_sdl: %s\n", SDL_GetError());
    return 1;
  }
  char byte;
  while (c.loopSound ? (pause(), true) : ::read(0, &byte, 1) == 1) {
    if (openPerPress) {
      if (device != 0) SDL_CloseAudioDevice(device);
      c.position = 0;
      device = Open(c);
    } else {
      SDL_LockAudioDevice(device);
      c.position = 0;
      SDL_UnlockAudioDevice(device);
    }
  }
  if (device != 0) SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}
