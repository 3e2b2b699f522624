// pcm_scan: facts about a raw recording of signed 16-bit mono samples, for
// the end-to-end tests and the benchmarks.
//
//   pcm_scan steepest FILE          largest step between neighbouring samples
//   pcm_scan ending FILE LEVEL N    the same over the way out of the sound:
//                                   the N samples up to the last one beyond
//                                   +-LEVEL, and every sample after it
//   pcm_scan onset FILE LEVEL       index of the first sample beyond +-LEVEL,
//                                   or -1 when there is none
//   pcm_scan gaps FILE RATE LEVEL   between the first and the last sample
//                                   beyond +-LEVEL, every run of samples within
//                                   +-LEVEL that lasts 1 ms or more: one line
//                                   "gap AT_S LENGTH_MS", then a summary line
//                                   "gaps N total_ms T longest_ms L span_s S"
//   pcm_scan tone FILE RATE SECONDS HERTZ
//                                   writes a sine lifted off zero, between
//                                   0.05 and 0.85 of full scale, from its
//                                   lowest point: a cut or a gap in it shows
//                                   wherever it falls, and a whole number of
//                                   periods loops without a step
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::vector<int16_t> ReadSamples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

bool Beyond(int16_t sample, int level) { return std::abs(static_cast<int>(sample)) > level; }

int Steepest(const std::vector<int16_t>& s, size_t from) {
  int steepest = 0;
  for (size_t i = from + 1; i < s.size(); ++i)
    steepest = std::max(steepest, std::abs(static_cast<int>(s[i]) - static_cast<int>(s[i - 1])));
  std::printf("%d\n", steepest);
  return 0;
}

int Ending(const std::vector<int16_t>& s, int level, size_t n) {
  size_t last = s.size();
  while (last > 0 && !Beyond(s[last - 1], level)) --last;
  return Steepest(s, last > n ? last - n : 0);
}

int Onset(const std::vector<int16_t>& s, int level) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (Beyond(s[i], level)) {
      std::printf("%zu\n", i);
      return 0;
    }
  }
  std::printf("-1\n");
  return 0;
}

int Gaps(const std::vector<int16_t>& s, double rate, int level) {
  size_t first = 0;
  while (first < s.size() && !Beyond(s[first], level)) ++first;
  size_t last = s.size();
  while (last > first && !Beyond(s[last - 1], level)) --last;
  const size_t shortest = static_cast<size_t>(rate / 1000.0);
  int count = 0;
  double totalMs = 0, longestMs = 0;
  for (size_t i = first; i < last;) {
    if (Beyond(s[i], level)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < last && !Beyond(s[end], level)) ++end;
    if (end - i >= shortest) {
      const double ms = 1000.0 * static_cast<double>(end - i) / rate;
      std::printf("gap %.3f %.1f\n", static_cast<double>(i) / rate, ms);
      ++count;
      totalMs += ms;
      longestMs = std::max(longestMs, ms);
    }
    i = end;
  }
  std::printf("gaps %d total_ms %.1f longest_ms %.1f span_s %.3f\n", count, totalMs, longestMs,
              static_cast<double>(last - first) / rate);
  return 0;
}

int Tone(const char* path, double rate, double seconds, double hertz) {
  std::vector<int16_t> s(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<int16_t>(std::lround(
        32767.0 *
        (0.45 + 0.4 * std::sin(2 * std::numbers::pi * hertz * static_cast<double>(i) / rate -
                               std::numbers::pi / 2))));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 2 ? argv[1] : "";
  if (what == "steepest" && argc == 3) return Steepest(ReadSamples(argv[2]), 0);
  if (what == "ending" && argc == 5)
    return Ending(ReadSamples(argv[2]), std::atoi(argv[3]), std::strtoul(argv[4], nullptr, 10));
  if (what == "onset" && argc == 4) return Onset(ReadSamples(argv[2]), std::atoi(argv[3]));
  if (what == "gaps" && argc == 5)
    return Gaps(ReadSamples(argv[2]), std::atof(argv[3]), std::atoi(argv[4]));
  if (what == "tone" && argc == 6)
    return Tone(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
  std::fprintf(stderr,
               "usage: pcm_scan steepest FILE | ending FILE LEVEL N | onset FILE LEVEL |"
               " gaps FILE RATE LEVEL |"
               " tone FILE RATE SECONDS HERTZ\n");
  return 2;
}
