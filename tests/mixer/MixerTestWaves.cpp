/*
 * Makes the sound files the mixer's tests load and measures the samples they get back. Files come
 * either from libsndfile, which encodes floats in the format asked for, or from RiffWriter, whose
 * header may disagree with the data behind it. Both measurements leave out a twentieth of the
 * frames at each end.
 */
#include "MixerTestWaves.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "RiffWriter.h"

namespace mixertest {

TempDir::TempDir() {
  // mkdtemp writes the name it chose over the X's, so the string must be writable and afterwards
  // names the folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "jingler-engine-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  dir_ = pattern;
}

TempDir::~TempDir() {
  // With an error code the removal reports failure instead of throwing, which would end the
  // process from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void WriteWave(const std::string& path, int format, int rate, int channels,
               const std::vector<float>& samples) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // This leaves only WriteWave; the calling test runs on without its file.
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr) << " for " << path;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  // Counted in frames, not samples. A short write is not fatal, so the file is still closed.
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

void WritePcm16(const std::string& path, int rate, int channels,
                const std::vector<int16_t>& samples) {
  WriteBytes(path, Pcm16Image(rate, channels, samples,
                              static_cast<uint32_t>(samples.size() * sizeof(int16_t))));
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened reads as empty, with no failure recorded.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Pcm16Image(int rate, int channels, const std::vector<int16_t>& samples,
                                uint32_t declaredDataBytes) {
  // Only the header takes the declared size; the samples follow as given, however many there are.
  RiffWriter image = RiffWriter::Pcm16Header(static_cast<uint32_t>(rate),
                                             static_cast<uint16_t>(channels), declaredDataBytes);
  for (int16_t s : samples) image.Sample16(s);
  return image.bytes();
}

std::vector<float> Tone(double hertz, double seconds, int rate, int channels, double amplitude) {
  // Rounded, because a product can land just under a whole number: 0.29 s at 100 Hz still gives 29
  // frames.
  const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
  std::vector<float> samples(frames * channels);
  for (size_t f = 0; f < frames; ++f) {
    const float v =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hertz * f / rate));
    for (int c = 0; c < channels; ++c) samples[f * channels + c] = v;
  }
  return samples;
}

double MeasureFrequency(const std::vector<int16_t>& samples, int channels, int channel, int rate) {
  const size_t frames = samples.size() / channels;
  const size_t from = frames / 20;
  const size_t to = frames - frames / 20;
  // Rising crossings with hysteresis, placed between samples by linear
  // interpolation, so quantisation noise near zero counts no extra ones.
  const int threshold = 1000;
  // A crossing counts only after the signal has gone below -1000, so a tone quieter than that
  // measures as 0.
  bool armed = false;
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (size_t f = from + 1; f < to; ++f) {
    const int a = samples[(f - 1) * channels + channel];
    const int b = samples[f * channels + channel];
    if (b < -threshold) armed = true;
    if (armed && a < 0 && b >= 0) {
      // From -300 to 100 the zero lies 300 / 400 = 0.75 of a frame past the earlier sample.
      const double at = static_cast<double>(f - 1) + static_cast<double>(-a) / (b - a);
      if (first < 0) first = at;
      last = at;
      ++crossings;
      armed = false;
    }
  }
  // One crossing has no spacing, and the division below would be by zero.
  if (crossings < 2) return 0;
  // Crossings enclose one period fewer than their number: 11 of them over 1000 frames at 44100
  // give 441 Hz.
  return (crossings - 1) * rate / (last - first);
}

int PeakLevel(const std::vector<int16_t>& samples, int channels, int channel) {
  const size_t frames = samples.size() / channels;
  int peak = 0;
  // Widened to int, -32768 has the magnitude 32768. Below 20 frames nothing is trimmed.
  for (size_t f = frames / 20; f < frames - frames / 20; ++f)
    peak = std::max(peak, std::abs(static_cast<int>(samples[f * channels + channel])));
  return peak;
}

}  // namespace mixertest
