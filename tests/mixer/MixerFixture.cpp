/*
 * Drives a mixer session on the offline output and keeps what the tests need from it. Samples
 * given to a fixture go out to a file, come back through MixOpenWave and, once played, are pulled
 * frame by frame, while notices gather in a list. Apart from that, the process's threads are
 * counted by polling /proc.
 */
#include "MixerFixture.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace mixertest {

namespace {

// The threads of the process, or those named `name` alone.
int CountThreads(const char* name) {
  int n = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::string comm;
    // A thread can end between the listing and this read; its name then cannot be read and it is
    // not counted.
    if (name == nullptr ||
        (std::getline(std::ifstream(task.path() / "comm"), comm) && comm == name))
      ++n;
  }
  return n;
}

// Polls `done` every 10 ms for up to a minute.
bool WithinAMinute(const std::function<bool()>& done) {
  for (int tries = 0; tries < 6000 && !done(); ++tries) ::poll(nullptr, 0, 10);
  // Asked once more, so a condition met during the last sleep still counts.
  return done();
}

}  // namespace

int ThreadCount() { return CountThreads(nullptr); }

bool WaitForThreadCount(int count) {
  return WithinAMinute([count] { return ThreadCount() <= count; });
}

bool WaitForNoLoadThread() {
  return WithinAMinute([] { return CountThreads("jingler-load") == 0; });
}

OfflineMixer::OfflineMixer(uint16_t rateCode, uint16_t channels) {
  MixSetOutputKind(MixOutputKind::Offline);
  const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, channels,
                           rateCode};
  session_ = MixConfigureInit(&config);
  // Fatal assertions return and cannot stand in a constructor, so a failure here is recorded and
  // the setup goes on.
  EXPECT_NE(session_, 0);
  uint32_t rate = 0;
  uint16_t count = 0;
  EXPECT_TRUE(MixSessionFormat(session_, &rate, &count));
  rate_ = static_cast<int>(rate);
  channels_ = count;
  EXPECT_EQ(MixOpenChannel(session_, 7, OpenAllChannels), 0);
  EXPECT_EQ(MixActivate(session_, 1), 0);
  MixSetNoticeSink(&OfflineMixer::Sink, this);
}

OfflineMixer::~OfflineMixer() {
  // The sink holds a pointer to this object, so it is taken out before the session closes. The
  // folder goes last, with the members.
  MixSetNoticeSink(nullptr, nullptr);
  MixCloseSession(session_);
}

void OfflineMixer::Sink(void* context, MixWindowHandle window, uint16_t message) {
  static_cast<OfflineMixer*>(context)->notices_.push_back(Notice{window, message});
}

MixWaveHandle OfflineMixer::Load(const std::vector<int16_t>& samples) {
  const std::string path = dir_.Path("wave" + std::to_string(files_++) + ".wav");
  WritePcm16(path, rate_, channels_, samples);
  const MixWaveHandle wave = MixOpenWave(session_, path.c_str(), 0, OpenFromFile);
  EXPECT_NE(wave, 0u) << MixLastOpenError();
  // The file has the session's own format, so nothing is resampled: 8 stereo samples make 4
  // frames.
  EXPECT_EQ(MixWaveFrames(session_, wave), samples.size() / channels_);
  return wave;
}

MixWaveHandle OfflineMixer::LoadConstant(int16_t value, size_t frames) {
  return Load(std::vector<int16_t>(frames * channels_, value));
}

uint16_t OfflineMixer::Play(MixWaveHandle wave, int16_t channel, uint32_t flags, uint16_t loops,
                            MixWindowHandle notify) {
  const PlayParams params{sizeof(PlayParams), session_, channel, wave, notify, flags, loops};
  return MixPlay(&params);
}

std::vector<int16_t> OfflineMixer::Render(size_t frames) {
  // Filled with 23130, so that frames left unwritten do not pass for silence.
  std::vector<int16_t> out(frames * channels_, 0x5A5A);
  EXPECT_EQ(MixRenderOffline(session_, out.data(), frames), frames);
  return out;
}

const std::vector<Notice>& OfflineMixer::Pump() {
  MixPump();
  // The list is never cleared, and a later Pump adds to the same one.
  return notices_;
}

std::vector<int16_t> ChannelOf(const std::vector<int16_t>& samples, int channels, int channel) {
  std::vector<int16_t> out;
  for (size_t i = channel; i < samples.size(); i += channels) out.push_back(samples[i]);
  return out;
}

}  // namespace mixertest
