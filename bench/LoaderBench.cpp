// The loader's speed against a minimal loader carried here: one thread,
// libsndfile decoding blocks of float, libsoxr (high quality, 16-bit
// output) resampling them, the result appended to a vector; a file in the
// session's format is read with one sf_readf_short into a vector sized from
// its header. Both run alternately in each iteration, in this process, so
// that "ratio" (our time / the minimal loader's) holds on a noisy machine.
//
//   LoadVersusMinimal/0:  60 s, 48 kHz, 24-bit stereo into 44.1 kHz stereo
//                         (resampled). Goals: ratio <= 1.0 on one core
//                         (taskset -c 0), <= 0.35 with four cores or more.
//   LoadVersusMinimal/1:  60 s, 44.1 kHz, 16-bit stereo into 44.1 kHz
//                         stereo (same format). Goal: ratio <= 1.2.
//   LoadTinyLowRate:      a 76-byte wave at 1 Hz into 44.1 kHz stereo: the
//                         time an operator waits for it.
//
// Run: build/bench/loader_bench, and taskset -c 0 build/bench/loader_bench.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <soxr.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchPath.h"
#include "WaveLoader.h"

namespace {

// A minute of two tones with a slow sweep, stereo, so neither the codec nor
// the resampler meets a trivially cheap signal.
std::string MinuteOfMusic(int rate, int subtype) {
  const std::string path =
      ScratchPath("minute-" + std::to_string(rate) + "-" + std::to_string(subtype) + ".wav");
  if (std::filesystem::exists(path)) return path;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return "";
  std::vector<float> block;
  const long frames = 60L * rate;
  for (long at = 0; at < frames; at += 8192) {
    block.clear();
    for (long f = at; f < std::min(frames, at + 8192); ++f) {
      const double t = static_cast<double>(f) / rate;
      block.push_back(static_cast<float>(0.4 * std::sin(2 * M_PI * (300 + 20 * t) * t)));
      block.push_back(
          static_cast<float>(0.3 * std::sin(2 * M_PI * 1234.5 * t) + 0.05 * std::sin(9000 * t)));
    }
    sf_writef_float(file, block.data(), static_cast<sf_count_t>(block.size() / 2));
  }
  sf_close(file);
  return path;
}

// The minimal loader (stereo file into a stereo session).
std::vector<int16_t> MinimalLoad(const std::string& path, unsigned rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  std::vector<int16_t> out;
  if (file == nullptr) return out;
  if (static_cast<unsigned>(info.samplerate) == rate) {
    out.resize(static_cast<size_t>(info.frames) * info.channels);
    out.resize(static_cast<size_t>(sf_readf_short(file, out.data(), info.frames)) * info.channels);
    sf_close(file);
    return out;
  }
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_t resampler =
      soxr_create(info.samplerate, rate, info.channels, nullptr, &io, &quality, &runtime);
  const size_t block = 16384;
  std::vector<float> in(block * info.channels);
  std::vector<int16_t> made((block * rate / info.samplerate + 64) * info.channels);
  for (;;) {
    const sf_count_t got = sf_readf_float(file, in.data(), block);
    size_t done = 0;
    soxr_process(resampler, got > 0 ? in.data() : nullptr, got > 0 ? got : 0, nullptr, made.data(),
                 made.size() / info.channels, &done);
    out.insert(out.end(), made.begin(), made.begin() + done * info.channels);
    if (got <= 0 && done == 0) break;
  }
  soxr_delete(resampler);
  sf_close(file);
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void LoadVersusMinimal(benchmark::State& state) {
  const bool resampled = state.range(0) == 0;
  const std::string path = resampled ? MinuteOfMusic(48000, SF_FORMAT_PCM_24)
                                     : MinuteOfMusic(44100, SF_FORMAT_PCM_16);
  if (path.empty()) {
    state.SkipWithError("cannot write the minute of sound");
    return;
  }
  const mixcore::WaveLoader loader(44100, 2);
  double ours = 0;
  double minimal = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int16_t> reference = MinimalLoad(path, 44100);
    const auto t1 = std::chrono::steady_clock::now();
    mixcore::WaveData wave;
    std::string error;
    if (!loader.Load(path.c_str(), wave, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const auto t2 = std::chrono::steady_clock::now();
    if (reference.size() < wave.samples.size() * 99 / 100) {
      state.SkipWithError("the minimal loader lost frames");
      break;
    }
    minimal += Seconds(t1 - t0);
    ours += Seconds(t2 - t1);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["oursMs"] = 1000 * ours / n;
  state.counters["minimalMs"] = 1000 * minimal / n;
  state.counters["ratio"] = ours / minimal;
}
BENCHMARK(LoadVersusMinimal)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void LoadTinyLowRate(benchmark::State& state) {
  const std::string path = ScratchPath("one-hertz.wav");
  {
    SF_INFO info{};
    info.samplerate = 1;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    const short frames[16] = {9000, -9000, 4000, 4000, -12000, 3000, 0, 0,
                              100,  -100,  2000, 2000, 0,      0,    5, 5};
    if (file != nullptr) sf_writef_short(file, frames, 8);
    sf_close(file);
  }
  const mixcore::WaveLoader loader(44100, 2);
  for (auto _ : state) {
    mixcore::WaveData wave;
    std::string error;
    if (!loader.Load(path.c_str(), wave, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(wave.samples.data());
  }
}
BENCHMARK(LoadTinyLowRate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
