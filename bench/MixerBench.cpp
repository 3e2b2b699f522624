// The mixer library's speed: mixing cost, loading cost, and where in the
// rendered stream a play starts.
//
//   Mixing:  8 channels sounding at 44.1 kHz stereo; "xRealtime" is seconds
//            of audio mixed per second of CPU (goal: at least 5000).
//            levels:0 is every level at 0 dB with the meters unread (the
//            sums as they are without levels); levels:1 sets a level on
//            every wave and channel and the master and reads the meters
//            after every buffer (goal: at most 1.10 times the time of
//            levels:0); levels:2 is levels:1 with the limiter on, turning
//            the mix down all the time. levels:0 runs the render as it was
//            before levels, but with the mixing loops built for AVX2 too;
//            to compare with the render before levels as it was built, run
//            the previous commit's mixer_bench beside this one.
//   Loading: a 60 s, 48 kHz, stereo, 24-bit wave into a 44.1 kHz stereo
//            session (goal: at most 60 ms, "xRealtime" at least 1000); what
//            one core manages, against a minimal loader, is loader_bench's.
//   Offline start: frames from MixPlay to the first frame of its sound in
//            an offline render, counted from the start of the next buffer
//            (goal: 0, i.e. the sound starts with the next buffer). This is
//            no latency: with no device, 0 holds by construction. Key press
//            to sound at a real sink is measured by bench/realpath.sh.
//   Idle meters: on the device output (run it beside a sound server, e.g.
//            tests/mixer/with_pulse.sh build/bench/mixer_bench
//            --benchmark_filter=IdleMeters), eight waves loaded and nothing
//            sounding: the wake-ups per second of the library's threads
//            (context switches of every thread but this one, from
//            /proc/self/task/*/status) while the meters are read 30 times a
//            second (reads:1) and while they are not (reads:0) (goal: the
//            same, about 0).
//   Play after a long wave's release: the UI thread's time in the first
//            MixPlay after MixFreeWave of a 10-minute 44.1 kHz stereo wave
//            (106 MB), on the silent output; "reference" is the same play
//            with nothing released (goal: within a millisecond of it: the
//            memory goes off the UI thread).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "ScratchPath.h"
#include "mixer.h"

namespace {

// Writes `seconds` of a tone with a little movement in it (so no codec or
// resampler path is trivially cheap), `channels` channels.
bool WriteTone(const std::string& path, int format, int rate, int channels, double seconds,
               double hertz) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<float> block(4096 * channels);
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min<size_t>(4096, frames - done);
    for (size_t f = 0; f < n; ++f) {
      const double t = static_cast<double>(done + f) / rate;
      for (int c = 0; c < channels; ++c)
        block[f * channels + c] =
            static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * (hertz + 50 * c) * t) +
                               0.1 * std::sin(2 * std::numbers::pi * 3 * hertz * t + c));
    }
    sf_writef_float(file, block.data(), static_cast<sf_count_t>(n));
    done += n;
  }
  sf_close(file);
  return true;
}

MixSessionHandle ActiveSession(MixOutputKind kind, uint16_t rateCode, uint16_t channels) {
  MixSetOutputKind(kind);
  const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, channels,
                           rateCode};
  const MixSessionHandle session = MixConfigureInit(&config);
  MixOpenChannel(session, 7, OpenAllChannels);
  MixActivate(session, 1);
  return session;
}

MixSessionHandle OfflineSession(uint16_t rateCode, uint16_t channels) {
  return ActiveSession(MixOutputKind::Offline, rateCode, channels);
}

void MixEightChannels(benchmark::State& state) {
  const size_t bufferFrames = static_cast<size_t>(state.range(0));
  const int levels = static_cast<int>(state.range(1));
  const MixSessionHandle session = OfflineSession(44, 2);
  for (int16_t ch = 0; ch < MixChannelCount; ++ch) {
    const std::string path = ScratchPath("mix" + std::to_string(ch) + ".wav");
    // Lengths differ, so repeats fall at different places in the buffers.
    if (!WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.7 + 0.13 * ch,
                   200 + 40 * ch)) {
      state.SkipWithError("cannot write the test waves");
      return;
    }
    const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
    if (levels > 0) {
      MixSetWaveLevel(session, wave, -3.0f - static_cast<float>(ch));
      MixSetChannelLevel(session, ch, 0, 2.0f);
    }
    const PlayParams params{sizeof(PlayParams), session, ch, wave, 0, 0, 0xFFFF};
    MixPlay(&params);
  }
  if (levels > 0) MixSetMasterLevel(session, -1.0f);
  // The eight tones sum to about 2.5 times full scale: the limiter always works.
  if (levels > 1) MixSetLimiter(session, 1);
  std::vector<int16_t> out(bufferFrames * 2);
  MixMeters meters{};
  for (auto _ : state) {
    MixRenderOffline(session, out.data(), bufferFrames);
    if (levels > 0) MixReadMeters(session, &meters);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(&meters);
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * static_cast<double>(bufferFrames);
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["xRealtime"] = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
  MixCloseSession(session);
}
BENCHMARK(MixEightChannels)
    ->ArgNames({"frames", "levels"})
    ->ArgsProduct({{128, 384, 4096}, {0, 1, 2}});

void LoadSixtySeconds(benchmark::State& state) {
  const std::string path = ScratchPath("sixty.wav");
  if (!std::filesystem::exists(path) &&
      !WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 60.0, 440)) {
    state.SkipWithError("cannot write the 60 s wave");
    return;
  }
  const MixSessionHandle session = OfflineSession(44, 2);
  for (auto _ : state) {
    const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
    if (wave == 0) {
      state.SkipWithError(MixLastOpenError());
      break;
    }
    state.PauseTiming();
    MixFreeWave(session, wave);
    state.ResumeTiming();
  }
  state.counters["xRealtime"] = benchmark::Counter(60.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
  MixCloseSession(session);
}
BENCHMARK(LoadSixtySeconds)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void OfflineStartOffset(benchmark::State& state) {
  const MixSessionHandle session = OfflineSession(44, 2);
  const std::string path = ScratchPath("click.wav");
  WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.05, 1000);
  const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  const size_t buffer = MixSessionBufferFrames(session);
  std::vector<int16_t> out(buffer * 2);
  double offset = 0;
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MixFlushChannel(session, 7, AllChannels);
    for (int i = 0; i < 4; ++i) MixRenderOffline(session, out.data(), buffer);  // fades die out
    state.ResumeTiming();
    const PlayParams params{
        sizeof(PlayParams), session, 0, wave, 0, PlayClearQueue | PlayHighPriority, 0};
    MixPlay(&params);
    size_t rendered = 0;
    size_t first = SIZE_MAX;
    while (first == SIZE_MAX && rendered < 100 * buffer) {
      MixRenderOffline(session, out.data(), buffer);
      for (size_t f = 0; f < buffer && first == SIZE_MAX; ++f)
        if (out[f * 2] != 0 || out[f * 2 + 1] != 0) first = rendered + f;
      rendered += buffer;
    }
    offset += static_cast<double>(first);
    worst = std::max(worst, static_cast<double>(first));
  }
  state.counters["offlineStartFrames"] = offset / static_cast<double>(state.iterations());
  state.counters["worstFrames"] = worst;
  state.counters["bufferFrames"] = static_cast<double>(buffer);
  MixCloseSession(session);
}
BENCHMARK(OfflineStartOffset);

// A 16-bit PCM wave of `frames` silent frames at 44.1 kHz stereo whose data
// is a hole in the file: quick to write, loaded by the same-format path.
bool WriteSparsePcm16(const std::string& path, uint32_t frames) {
  const uint32_t data = frames * 4;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, file);
  };
  const auto put16 = [&](uint16_t v) {
    std::fputc(v & 0xFF, file);
    std::fputc(v >> 8, file);
  };
  std::fputs("RIFF", file);
  put32(36 + data);
  std::fputs("WAVEfmt ", file);
  put32(16);
  put16(1);
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  std::fputs("data", file);
  put32(data);
  const bool ok = std::fclose(file) == 0;
  std::error_code ec;
  std::filesystem::resize_file(path, 44 + uint64_t{data}, ec);
  return ok && !ec;
}

void PlayAfterLongWaveRelease(benchmark::State& state) {
  const bool release = state.range(0) != 0;
  const MixSessionHandle session = ActiveSession(MixOutputKind::Silent, 44, 2);
  const std::string longPath = ScratchPath("long-release.wav");
  const std::string shortPath = ScratchPath("short-release.wav");
  if (!WriteSparsePcm16(longPath, 44100 * 600) ||
      !WriteTone(shortPath, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.05, 440)) {
    state.SkipWithError("cannot write the test waves");
    return;
  }
  const MixWaveHandle shortWave = MixOpenWave(session, shortPath.c_str(), 0, OpenFromFile);
  PlayParams play{sizeof(PlayParams), session, 0, shortWave, 0, PlayClearQueue, 0};
  for (auto _ : state) {
    state.PauseTiming();
    if (release) {
      const MixWaveHandle longWave = MixOpenWave(session, longPath.c_str(), 0, OpenFromFile);
      MixFreeWave(session, longWave);
    }
    // The renderer lets go of the wave within a buffer or two.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.ResumeTiming();
    MixPlay(&play);
  }
  MixCloseSession(session);
  MixEndLoads();
}
// Context switches, voluntary and not, of every thread of the process but
// the calling one.
uint64_t OtherThreadsSwitches() {
  const std::string self = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
  uint64_t total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stoull(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

void IdleMeters(benchmark::State& state) {
  const bool reads = state.range(0) != 0;
  const MixSessionHandle session = ActiveSession(MixOutputKind::Device, 44, 2);
  const std::string path = ScratchPath("idle.wav");
  WriteTone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0.2, 440);
  MixWaveHandle waves[MixChannelCount];
  for (MixWaveHandle& wave : waves) wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  const PlayParams params{sizeof(PlayParams), session, 0, waves[0], 0, 0, 0};
  MixPlay(&params);
  // The play, its fade and the output's own wind-down are over by then.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  if (MixSessionOutputKind(session) != MixOutputKind::Device)
    state.SkipWithError("no sound server");
  double seconds = 0;
  uint64_t switches = 0;
  MixMeters meters{};
  for (auto _ : state) {
    const uint64_t before = OtherThreadsSwitches();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 90; ++i) {
      if (reads) MixReadMeters(session, &meters);
      benchmark::DoNotOptimize(&meters);
      std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    switches += OtherThreadsSwitches() - before;
  }
  state.counters["wakeupsPerSecond"] = static_cast<double>(switches) / seconds;
  state.counters["masterPeak"] = meters.Master;
  MixCloseSession(session);
}
BENCHMARK(IdleMeters)
    ->ArgName("reads")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(PlayAfterLongWaveRelease)
    ->ArgName("release")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
