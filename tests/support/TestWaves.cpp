/*
 * Builds small files in memory and writes them into one temporary folder, which the first
 * TestDir() call creates and an exit handler deletes. Failure to create the folder or to write a
 * file throws std::runtime_error.
 */
#include "TestWaves.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "RiffWriter.h"

namespace {

template <class Byte>
void WriteFile(const std::string& path, const std::vector<Byte>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace

const std::string& TestDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "jingler-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Static because an atexit handler cannot capture. It is constructed before the handler is
    // registered, so it is destroyed only after the handler has run.
    static std::string toRemove;
    toRemove = pattern;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(toRemove, ignored);
    });
    return pattern;
  }();
  return dir;
}

std::string WriteTestWave(const std::string& name, const TestWave& wave) {
  const uint32_t dataBytes = wave.Frames * wave.Channels * 2u;
  RiffWriter out = RiffWriter::Pcm16Header(wave.Rate, wave.Channels, dataBytes);
  // The default period of 20 gives half 10: frames 0 to 9 hold 8000, frames 10 to 19 hold -8000. A
  // period of 0 or 1 gives 1, which keeps the division below defined.
  const uint32_t half = wave.PeriodFrames > 1 ? wave.PeriodFrames / 2 : 1;
  for (uint32_t f = 0; f < wave.Frames; ++f) {
    const int16_t v = ((f / half) % 2 == 0) ? wave.Amplitude
                                            : static_cast<int16_t>(-wave.Amplitude);
    for (uint16_t c = 0; c < wave.Channels; ++c) out.Sample16(v);
  }
  const std::string path = TestDir() + "/" + name;
  WriteFile(path, out.bytes());
  return path;
}

std::string WriteNotAWave(const std::string& name) {
  const std::string text = "This is a shopping list, not a sound.\n";
  const std::string path = TestDir() + "/" + name;
  WriteFile(path, std::vector<char>(text.begin(), text.end()));
  return path;
}
