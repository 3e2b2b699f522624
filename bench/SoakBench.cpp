// The mixing engine under an hour of load: eight channels looping, rendered
// at full speed on a thread of its own as the audio thread renders, while
// the calling thread plays, flushes and frees waves the way the UI thread
// does, paced by the audio clock (an action every few tens of milliseconds
// of audio, some in bursts).
//
// Reported: peak and current memory once the first minute of audio is out
// and at the end (they must stay flat), and every frame-to-frame step of the
// output beyond what the cut ramps allow. The waves are sines of whole
// periods that start and end at zero, so plays start, loop and end without
// a step; only cuts step, and a cut fades over MixEngine::kRampFrames.
//
//   build/bench/soak_bench                      one hour of audio
//   JINGLER_SOAK_SECONDS=600 build/bench/soak_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "MixCommand.h"
#include "MixEngine.h"
#include "WaveData.h"

namespace {

using mixcore::MixCommand;
using mixcore::MixEngine;
using mixcore::WaveData;

constexpr uint32_t kRate = 44100;
constexpr uint16_t kChannels = 2;
constexpr size_t kBufferFrames = 512;
constexpr int kAmplitude = 2000;
constexpr uint32_t kShortestPeriod = 400;  // frames
constexpr size_t kPoolSize = 12;

// Largest honest step between two frames of one output channel: on each of
// the eight channels a sounding sine and one fading cut remnant (a sine
// under a gain falling by 1/kRampFrames per frame), plus rounding.
const int kStepBound = [] {
  const double slope = 2 * std::numbers::pi * kAmplitude / kShortestPeriod;
  const double perChannel =
      2 * slope + static_cast<double>(kAmplitude) / MixEngine::kRampFrames + 2;
  return static_cast<int>(std::ceil(MixChannelCount * perChannel));
}();

uint64_t SoakFrames() {
  const char* text = std::getenv("JINGLER_SOAK_SECONDS");
  const double seconds = (text && *text) ? std::atof(text) : 3600.0;
  return static_cast<uint64_t>(seconds * kRate);
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

std::unique_ptr<WaveData> MakeWave(MixWaveHandle handle, std::mt19937& rng) {
  const uint32_t period = std::uniform_int_distribution<uint32_t>(kShortestPeriod, 900)(rng);
  const uint32_t periods = std::uniform_int_distribution<uint32_t>(1, 200)(rng);
  auto wave = std::make_unique<WaveData>();
  wave->handle = handle;
  wave->channels = kChannels;
  wave->frames = period * periods;
  wave->samples.resize(static_cast<size_t>(wave->frames) * kChannels);
  for (uint32_t f = 0; f < wave->frames; ++f) {
    const double phase = 2 * std::numbers::pi * (f % period) / period;
    const auto v = static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
    for (uint16_t c = 0; c < kChannels; ++c) wave->samples[f * kChannels + c] = v;
  }
  return wave;
}

// The renderer: Render in device-sized buffers as fast as it goes, checking
// each output channel's steps. Touches nothing the UI side owns. It may run
// up to `allowed`, which the UI side keeps a little ahead of its next
// action, so the operator's pace holds in audio time however fast this is.
struct Renderer {
  explicit Renderer(MixEngine& mixEngine) : engine(mixEngine) {}
  void Run(uint64_t frames) {
    std::vector<int16_t> out(kBufferFrames * kChannels);
    int16_t last[kChannels] = {};
    for (uint64_t done = 0; done < frames; done += kBufferFrames) {
      while (done + kBufferFrames > allowed.load(std::memory_order_acquire))
        std::this_thread::yield();
      engine.Render(out.data(), kBufferFrames);
      for (size_t i = 0; i < out.size(); ++i) {
        const int step = std::abs(out[i] - last[i % kChannels]);
        last[i % kChannels] = out[i];
        if (step > maxStep) maxStep = step;
        if (step > kStepBound) ++stepsBeyond;
      }
      rendered.store(done + kBufferFrames, std::memory_order_release);
    }
    finished.store(true, std::memory_order_release);
  }
  MixEngine& engine;
  std::atomic<uint64_t> allowed{0};
  std::atomic<uint64_t> rendered{0};
  std::atomic<bool> finished{false};
  int maxStep = 0;
  uint64_t stepsBeyond = 0;
};

// The UI side: the wave pool, the released waves awaiting the renderer, and
// the counts of what it did.
struct UiSide {
  explicit UiSide(MixEngine& mixEngine) : engine(mixEngine), rng(1224) {
    for (size_t k = 0; k < kPoolSize; ++k) pool.push_back(MakeWave(++lastHandle, rng));
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  bool Play(int16_t channel, uint32_t flags, uint16_t loops, MixWindowHandle window) {
    const WaveData& wave = *pool[static_cast<size_t>(Pick(kPoolSize))];
    MixCommand command;
    command.kind = MixCommand::Kind::Play;
    command.channel = channel;
    command.flags = flags;
    command.play.samples = wave.samples.data();
    command.play.frames = wave.frames;
    command.play.wave = wave.handle;
    command.play.notifyWindow = window;
    command.play.loopsLeft = loops;
    if (!engine.PlayFits(command, 0xFF)) return ++refused, false;
    if (!engine.Send(command)) return ++ringFull, false;
    ++plays;
    return true;
  }

  void Flush(uint8_t mask) {
    MixCommand command;
    command.kind = MixCommand::Kind::Flush;
    command.mask = mask;
    if (engine.Send(command))
      ++flushes;
    else
      ++ringFull;
  }

  // Replaces a pool wave by a new one, as an edit does: the old one is cut
  // and its memory goes once the renderer has applied the cut.
  void Replace() {
    const size_t at = static_cast<size_t>(Pick(kPoolSize));
    MixCommand command;
    command.kind = MixCommand::Kind::CutWave;
    command.wave = pool[at]->handle;
    if (!engine.Send(command)) return void(++ringFull);
    released.push_back({std::move(pool[at]), engine.SentCount()});
    pool[at] = MakeWave(++lastHandle, rng);
    ++frees;
  }

  void Reclaim() {
    const uint64_t applied = engine.AppliedCount();
    std::erase_if(released, [applied](const auto& r) { return r.second <= applied; });
  }

  void TakeNotices() {
    mixcore::EndNotice notice;
    while (engine.TakeNotice(notice)) ++notices;
  }

  // One operator action.
  void Act() {
    const int16_t channel = static_cast<int16_t>(Pick(MixChannelCount));
    switch (Pick(10)) {
      case 0:
      case 1:
      case 2:  // a loop box's slot pressed: loops on its channel
        Play(channel, PlayClearQueue | PlayHighPriority, 0xFFFF, 0);
        break;
      case 3:  // a timed-loop pass, with its notice
        Play(channel, PlayClearQueue, 0, 1);
        break;
      case 4:  // queued behind what sounds, a few repeats
        Play(channel, 0, static_cast<uint16_t>(Pick(3)), 2);
        break;
      case 5:
        Play(0, PlayLruChannel, static_cast<uint16_t>(Pick(3)), 3);
        break;
      case 6:  // a looping slot stopped, or QUIET!
        Flush(Pick(8) == 0 ? 0xFF : static_cast<uint8_t>(1u << channel));
        break;
      case 7:
        Replace();
        break;
      default:  // MixPump
        Reclaim();
        TakeNotices();
        break;
    }
  }

  MixEngine& engine;
  std::mt19937 rng;
  MixWaveHandle lastHandle = 0;
  std::vector<std::unique_ptr<WaveData>> pool;
  std::vector<std::pair<std::unique_ptr<WaveData>, uint64_t>> released;
  uint64_t plays = 0, refused = 0, ringFull = 0, flushes = 0, frees = 0, notices = 0;
};

void BM_Soak(benchmark::State& state) {
  const uint64_t frames = SoakFrames();
  for (auto _ : state) {
    MixEngine engine(kRate, kChannels, -1);
    {
      MixCommand open;
      open.kind = MixCommand::Kind::OpenChannels;
      open.mask = 0xFF;
      engine.Send(open);
    }
    UiSide ui(engine);
    for (int16_t c = 0; c < MixChannelCount; ++c) ui.Play(c, PlayClearQueue, 0xFFFF, 0);
    Renderer renderer(engine);
    long startPeak = -1, startRss = -1;
    const auto began = std::chrono::steady_clock::now();
    renderer.allowed.store(4 * kBufferFrames);
    std::thread audio([&] { renderer.Run(frames); });
    uint64_t nextAction = 0;
    while (!renderer.finished.load(std::memory_order_acquire)) {
      const uint64_t now = renderer.rendered.load(std::memory_order_acquire);
      if (startPeak < 0 && now >= std::min<uint64_t>(60ull * kRate, frames / 2)) {
        startPeak = StatusKb("VmHWM");
        startRss = StatusKb("VmRSS");
      }
      if (now < nextAction) {
        std::this_thread::yield();
        continue;
      }
      // The next action 0-100 ms of audio later (about 70,000 in an hour);
      // the renderer may run a few buffers past it, so that the actions
      // race its rendering.
      nextAction = now + static_cast<uint64_t>(ui.Pick(static_cast<int>(kRate / 10)));
      renderer.allowed.store(nextAction + 4 * kBufferFrames, std::memory_order_release);
      const int burst = ui.Pick(10) == 0 ? 1 + ui.Pick(20) : 1;
      for (int k = 0; k < burst; ++k) ui.Act();
    }
    audio.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ui.Reclaim();
    ui.TakeNotices();
    state.SetIterationTime(wall);
    state.counters["audio_s"] = static_cast<double>(frames) / kRate;
    state.counters["xRealtime"] = static_cast<double>(frames) / kRate / wall;
    state.counters["peak_kB_start"] = static_cast<double>(startPeak);
    state.counters["peak_kB_end"] = static_cast<double>(StatusKb("VmHWM"));
    state.counters["rss_kB_start"] = static_cast<double>(startRss);
    state.counters["rss_kB_end"] = static_cast<double>(StatusKb("VmRSS"));
    state.counters["max_step"] = renderer.maxStep;
    state.counters["step_bound"] = kStepBound;
    state.counters["steps_beyond"] = static_cast<double>(renderer.stepsBeyond);
    state.counters["plays"] = static_cast<double>(ui.plays);
    state.counters["refused"] = static_cast<double>(ui.refused);
    state.counters["ring_full"] = static_cast<double>(ui.ringFull);
    state.counters["flushes"] = static_cast<double>(ui.flushes);
    state.counters["frees"] = static_cast<double>(ui.frees);
    state.counters["notices"] = static_cast<double>(ui.notices);
    state.counters["unreclaimed"] = static_cast<double>(ui.released.size());
  }
}
BENCHMARK(BM_Soak)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
