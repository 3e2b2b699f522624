// minimal_pulse: the smallest libpulse client that plays a sound on demand,
// the reference the program's own output is measured against: one threaded
// main loop, one playback stream at a fixed latency, each write the size
// the server asks for (minreq), mixed just in time.
//
//   minimal_pulse [--latency-ms N] [--open-per-press] [--loop] [--corked] SAMPLES
//
// SAMPLES: raw signed 16-bit mono at 44.1 kHz, played as 44.1 kHz stereo.
// Each byte read on stdin starts SAMPLES from its beginning (a "press");
// with --loop, SAMPLES loops from the start and stdin is not read. The
// stream runs all the time, writing silence between sounds, unless
// --open-per-press opens a new stream at each press, as a client that
// closes when idle must. With --corked, the stream is corked once it runs
// and stays so: what an idle output that corks rather than closes costs.
// Ends at the end of stdin.
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRate = 44100;

struct Client {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  std::vector<int16_t> sound;
  size_t position = SIZE_MAX;  // next sample of `sound`; SIZE_MAX: silent
  bool loopSound = false;
  uint32_t latencyUs = 10000;
  unsigned underflows = 0;
};

void Write(pa_stream* s, size_t bytes, void* self) {
  auto* c = static_cast<Client*>(self);
  while (bytes >= 4) {
    void* data = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(s, &data, &size) < 0 || data == nullptr) return;
    size = size / 4 * 4;
    auto* out = static_cast<int16_t*>(data);
    for (size_t f = 0; f < size / 4; ++f) {
      int16_t v = 0;
      if (c->position < c->sound.size()) v = c->sound[c->position++];
      if (c->loopSound && c->position >= c->sound.size()) c->position = 0;
      out[2 * f] = out[2 * f + 1] = v;
    }
    pa_stream_write(s, data, size, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= size;
  }
}

void Underflow(pa_stream*, void* self) { ++static_cast<Client*>(self)->underflows; }

void Signal(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<Client*>(self)->loop, 0);
}
void SignalStream(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<Client*>(self)->loop, 0);
}

// Loop locked.
bool OpenStream(Client& c) {
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
  c.stream = pa_stream_new(c.context, "minimal", &spec, nullptr);
  pa_stream_set_state_callback(c.stream, SignalStream, &c);
  pa_stream_set_write_callback(c.stream, Write, &c);
  pa_stream_set_underflow_callback(c.stream, Underflow, &c);
  pa_buffer_attr attr;
  attr.maxlength = attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(c.latencyUs, &spec));
  if (pa_stream_connect_playback(c.stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                 nullptr) < 0)
    return false;
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(c.stream);
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state)) return false;
    pa_threaded_mainloop_wait(c.loop);
  }
}

void CloseStream(Client& c) {
  if (c.stream == nullptr) return;
  pa_stream_disconnect(c.stream);
  pa_stream_unref(c.stream);
  c.stream = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Client c;
  bool openPerPress = false;
  bool corked = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--latency-ms" && i + 1 < argc)
      c.latencyUs = static_cast<uint32_t>(std::atof(argv[++i]) * 1000);
    else if (a == "--open-per-press")
      openPerPress = true;
    else if (a == "--loop")
      c.loopSound = true;
    else if (a == "--corked")
      corked = true;
    else
      path = argv[i];
  }
  if (path == nullptr) {
    std::fprintf(
        stderr,
        "usage: minimal_pulse [--latency-ms N] [--open-per-press] [--loop] [--corked] SAMPLES\n");
    return 2;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  c.sound.resize(bytes.size() / 2);
  std::memcpy(c.sound.data(), bytes.data(), c.sound.size() * 2);
  if (c.loopSound) c.position = 0;

  c.loop = pa_threaded_mainloop_new();
  c.context = pa_context_new(pa_threaded_mainloop_get_api(c.loop), "minimal_pulse");
  pa_context_set_state_callback(c.context, Signal, &c);
  pa_threaded_mainloop_lock(c.loop);
  pa_threaded_mainloop_start(c.loop);
  pa_context_connect(c.context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
  while (pa_context_get_state(c.context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c.context))) {
      std::fprintf(stderr, "minimal_pulse: no server\n");
      return 1;
    }
    pa_threaded_mainloop_wait(c.loop);
  }
  if (!openPerPress && !OpenStream(c)) return 1;
  if (corked)
    if (pa_operation* op = pa_stream_cork(c.stream, 1, nullptr, nullptr)) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(c.loop);

  char byte;
  while (c.loopSound ? (pause(), true) : ::read(0, &byte, 1) == 1) {
    pa_threaded_mainloop_lock(c.loop);
    if (openPerPress) {
      CloseStream(c);
      c.position = 0;
      OpenStream(c);
    } else {
      c.position = 0;
    }
    pa_threaded_mainloop_unlock(c.loop);
  }
  pa_threaded_mainloop_lock(c.loop);
  std::fprintf(stderr, "minimal_pulse: %u underflows\n", c.underflows);
  CloseStream(c);
  pa_context_disconnect(c.context);
  pa_threaded_mainloop_unlock(c.loop);
  pa_threaded_mainloop_stop(c.loop);
  return 0;
}
