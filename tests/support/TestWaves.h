// Wave files that tests write for themselves, in a folder of their own that
// is removed when the process ends.
#pragma once

#include <cstdint>
#include <string>

// A per-process temporary folder, created at the first call.
const std::string& TestDir();

struct TestWave {
  uint32_t Rate = 11025;
  uint16_t Channels = 1;
  uint32_t Frames = 1102;  // 0.1 s at 11 kHz
  // Peak of a square wave of period PeriodFrames; every frame's magnitude is
  // Amplitude, so sound and silence are told apart sample by sample.
  int16_t Amplitude = 8000;
  uint32_t PeriodFrames = 20;
};

// Writes a 16-bit PCM wave file at `name` inside TestDir() and returns the
// full path.
std::string WriteTestWave(const std::string& name, const TestWave& wave);

// Writes a file that is no wave at all (some text) and returns its path.
std::string WriteNotAWave(const std::string& name);
