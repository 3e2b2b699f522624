#include "TestWaves.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

void Put16(std::vector<char>& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::vector<char>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace

const std::string& TestDir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "jingler-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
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
  std::vector<char> out;
  PutTag(out, "RIFF");
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, wave.Channels);
  Put32(out, wave.Rate);
  Put32(out, wave.Rate * wave.Channels * 2u);
  Put16(out, static_cast<uint16_t>(wave.Channels * 2u));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  const uint32_t half = wave.PeriodFrames > 1 ? wave.PeriodFrames / 2 : 1;
  for (uint32_t f = 0; f < wave.Frames; ++f) {
    const int16_t v = ((f / half) % 2 == 0) ? wave.Amplitude : static_cast<int16_t>(-wave.Amplitude);
    for (uint16_t c = 0; c < wave.Channels; ++c) Put16(out, static_cast<uint16_t>(v));
  }
  const std::string path = TestDir() + "/" + name;
  WriteFile(path, out);
  return path;
}

std::string WriteNotAWave(const std::string& name) {
  const std::string text = "This is a shopping list, not a sound.\n";
  const std::string path = TestDir() + "/" + name;
  WriteFile(path, std::vector<char>(text.begin(), text.end()));
  return path;
}
