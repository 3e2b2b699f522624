// Wave files and sound analysis for the mixer's tests: files are written
// into a private temporary folder that goes with the object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mixertest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// Writes interleaved float samples (-1..1) in the libsndfile `format`
// (major | subtype). Fails the running test when libsndfile refuses.
void WriteWave(const std::string& path, int format, int rate, int channels,
               const std::vector<float>& samples);

// Writes interleaved 16-bit samples as plain PCM: they load unchanged into
// a session of the same rate and channel count.
void WritePcm16(const std::string& path, int rate, int channels,
                const std::vector<int16_t>& samples);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A plain 16-bit PCM wave image built by hand, so tests can make its header
// say what they like: `declaredDataBytes` goes into the data chunk's size.
std::vector<uint8_t> Pcm16Image(int rate, int channels, const std::vector<int16_t>& samples,
                                uint32_t declaredDataBytes);

// A sine tone, the same in every channel.
std::vector<float> Tone(double hertz, double seconds, int rate, int channels, double amplitude);

// The frequency of the tone in `channel` of interleaved samples, from the
// spacing of its rising zero crossings (ignoring the first and last 5%).
double MeasureFrequency(const std::vector<int16_t>& samples, int channels, int channel, int rate);

// The largest magnitude in `channel`, ignoring the first and last 5%.
int PeakLevel(const std::vector<int16_t>& samples, int channels, int channel);

}  // namespace mixertest
