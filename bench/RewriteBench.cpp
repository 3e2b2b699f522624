// What writing commands into the buffered mix costs the renderer: eight
// channels looping at 44.1 kHz stereo, rendered in the pieces the PulseAudio
// output writes (441 frames, 10 ms), plainly, with the marks a stream that
// takes rewrites keeps at every piece, and with a press rewriting the last
// 7 ms of a 10 ms buffer every second or every 100 ms of audio as well;
// each at unity and with the channels and the master set below it (the
// gained mixing path, whose ramps the marks keep too). "xRealtime" is
// seconds of audio mixed per second of CPU; the goal is each variant within
// 1.15x of the plain render's cost, in the same run.
//
//   build/bench/rewrite_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "MixCommand.h"
#include "MixEngine.h"
#include "RewriteWindow.h"

namespace {

using mixcore::MixCommand;
using mixcore::MixEngine;
using mixcore::RewriteWindow;

constexpr uint32_t kRate = 44100;
constexpr uint16_t kChannels = 2;
constexpr size_t kPiece = 441;
constexpr uint64_t kBuffered = 441;

std::vector<int16_t> Tone(size_t frames, double hertz) {
  std::vector<int16_t> wave(frames * kChannels);
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < kChannels; ++c)
      wave[f * kChannels + c] = static_cast<int16_t>(
          3000 * std::sin(2 * std::numbers::pi * (hertz + 50 * static_cast<double>(c)) *
                          static_cast<double>(f) / kRate));
  return wave;
}

MixCommand Play(int channel, const std::vector<int16_t>& wave, uint16_t loops, uint32_t flags) {
  MixCommand play;
  play.kind = MixCommand::Kind::Play;
  play.channel = static_cast<int16_t>(channel);
  play.flags = flags;
  play.play.samples = wave.data();
  play.play.frames = static_cast<uint32_t>(wave.size() / kChannels);
  play.play.wave = static_cast<MixWaveHandle>(channel + 1);
  play.play.loopsLeft = loops;
  return play;
}

// Discards what the window rewrites, as a server takes it.
class NullSink : public RewriteWindow::Sink {
 public:
  bool Put(const int16_t* frames, size_t, uint64_t) override {
    benchmark::DoNotOptimize(frames);
    return true;
  }
};

enum Variant { kPlain, kMarks, kPresses };

void Render(benchmark::State& state) {
  const auto variant = static_cast<Variant>(state.range(0));
  const auto pressEvery = static_cast<size_t>(state.range(1));  // pieces
  std::vector<std::vector<int16_t>> waves;
  for (int c = 0; c < MixChannelCount; ++c)
    waves.push_back(Tone(static_cast<size_t>((0.7 + 0.13 * c) * kRate), 200 + 40 * c));
  const std::vector<int16_t> press = Tone(kRate / 5, 880);
  MixEngine engine(kRate, kChannels, -1);
  MixCommand open;
  open.kind = MixCommand::Kind::OpenChannels;
  open.mask = 0xFF;
  engine.Send(open);
  for (int c = 0; c < MixChannelCount; ++c)
    engine.Send(Play(c, waves[static_cast<size_t>(c)], mixcore::kLoopForever, 0));
  if (state.range(2) != 0) {
    MixCommand level;
    level.kind = MixCommand::Kind::ChannelLevel;
    level.mask = 0xFF;
    level.gain = 0.7f;
    engine.Send(level);
    level.kind = MixCommand::Kind::MasterLevel;
    level.gain = 0.8f;
    engine.Send(level);
  }
  RewriteWindow window(engine, 132);
  if (variant != kPlain) window.Open();
  NullSink sink;
  std::vector<int16_t> out(kPiece * kChannels);
  size_t pieces = 0;
  for (auto _ : state) {
    if (variant == kPresses && ++pieces % pressEvery == 0) {
      // A press on channel 7, replacing its loop: the loop comes back with
      // the next press, so the mix stays eight channels deep.
      engine.Send(Play(7, pieces % (2 * pressEvery) ? press : waves[7], 0, PlayClearQueue));
      window.Rewrite(window.Written() - kBuffered, sink);
    }
    engine.Render(out.data(), kPiece);
    window.Appended(kPiece);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations()) * kPiece;
  state.counters["xRealtime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(Render)
    ->ArgsProduct({{kPlain}, {0}, {0, 1}})
    ->ArgsProduct({{kMarks}, {0}, {0, 1}})
    ->ArgsProduct({{kPresses}, {100, 10}, {0, 1}})
    ->ArgNames({"plain0_marks1_presses2", "press_every_pieces", "levels"});

}  // namespace

BENCHMARK_MAIN();
