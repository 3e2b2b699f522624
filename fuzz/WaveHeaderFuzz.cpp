// A wave file whose header fields the input chooses (format tag, channels
// 1-1100, rate 1 Hz-1 MHz, bits, block align, the extensible form, a fact
// chunk, chunk sizes true or lying), loaded by MixOpenWave into a session
// whose format the input also chooses, then played and rendered a little
// on the offline output. Whatever the header says, the load ends in a wave
// or a reason, in bounded time and memory, and the wave plays.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "RiffWriter.h"
#include "mixer.h"

namespace {

// Takes the fields from the front of the input; zeros once it runs out.
class Fields {
 public:
  Fields(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Take(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool Flag() { return Byte() & 1; }
  // The rest of the input, at most `most` bytes.
  std::vector<uint8_t> Rest(size_t most) {
    const size_t n = std::min(most, size_ - at_);
    std::vector<uint8_t> rest(data_ + at_, data_ + at_ + n);
    at_ += n;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// KSDATAFORMAT_SUBTYPE_* GUIDs share their last 14 bytes; the first two
// hold the format tag.
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The standard MS ADPCM coefficient pairs.
const int16_t kMsCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                       {240, 0}, {460, -208}, {392, -232}};

std::vector<uint8_t> MakeWave(Fields& in, int sessionRate) {
  static const uint16_t kTags[] = {1, 3, 6, 7, 2, 0x11, 0x31, 0xFFFE};
  const uint8_t tagChoice = in.Byte();
  const uint16_t tag = tagChoice < 200 ? kTags[tagChoice % 8] : static_cast<uint16_t>(in.Take(2));
  const uint16_t channels = static_cast<uint16_t>(1 + in.Take(2) % 1100);
  // Block codecs pad their last block, so a few header bytes may stand for
  // as many frames as the file's size allows; below 64 Hz those are minutes
  // of sound in the session, legitimately slow to convert. Plain encodings
  // keep rates from 1 Hz, since their data alone sets the length.
  const bool plain = tag == 1 || tag == 3 || tag == 6 || tag == 7;
  const uint32_t lowest = plain ? 1 : 64;
  const uint32_t rate = std::max(
      lowest, in.Flag() ? 1 + in.Take(4) % 1000000 : (in.Flag() ? 44100 : 1 + in.Byte() % 8));
  static const uint16_t kBits[] = {8, 16, 24, 32, 64, 4, 0, 12};
  const uint8_t bitsChoice = in.Byte();
  const uint16_t bits = bitsChoice < 200 ? kBits[bitsChoice % 8] : bitsChoice;
  const uint32_t honestAlign = std::max<uint32_t>(1, channels * ((bits + 7) / 8));
  const uint16_t blockAlign = static_cast<uint16_t>(in.Flag() ? honestAlign : in.Take(2));
  const uint32_t byteRate = in.Flag() ? rate * blockAlign : in.Take(4);
  const bool extensible = tag == 0xFFFE;
  const bool adpcm = tag == 2 || tag == 0x11;

  RiffWriter fmt;
  fmt.U16(tag);
  fmt.U16(channels);
  fmt.U32(rate);
  fmt.U32(byteRate);
  fmt.U16(blockAlign);
  fmt.U16(bits);
  if (extensible) {
    fmt.U16(22);
    fmt.U16(in.Flag() ? bits : in.Take(2));  // valid bits
    fmt.U32(in.Take(4));                     // channel mask
    static const uint16_t kSubTags[] = {1, 3, 6, 7};
    const uint8_t sub = in.Byte();
    fmt.U16(sub < 200 ? kSubTags[sub % 4] : in.Take(2));
    fmt.Bytes(std::vector<uint8_t>(kGuidTail, kGuidTail + 14));
  } else if (tag == 0x11) {
    fmt.U16(2);
    fmt.U16(in.Flag() ? (blockAlign - 4 * channels) * 8 / (4 * std::max<uint16_t>(1, channels)) + 1
                      : in.Take(2));  // samples per block
  } else if (tag == 2) {
    fmt.U16(32);
    fmt.U16(in.Flag() ? (blockAlign - 7 * channels) * 8 / (4 * std::max<uint16_t>(1, channels)) + 2
                      : in.Take(2));  // samples per block
    fmt.U16(7);
    for (const auto& pair : kMsCoefficients) {
      fmt.U16(static_cast<uint16_t>(pair[0]));
      fmt.U16(static_cast<uint16_t>(pair[1]));
    }
  } else if (in.Flag()) {
    fmt.U16(0);
  }

  // Little data at low rates: a few bytes at 1 Hz are already seconds of
  // sound in the session (up to eight samples a byte, each 44100 frames),
  // and the load must stay well inside the fuzzer's limits whatever the
  // header says. About 64k frames of session sound at most, or 4 bytes.
  const size_t mostData = static_cast<size_t>(std::clamp<uint64_t>(
      uint64_t{65536} * rate / (8 * static_cast<uint64_t>(sessionRate)), 4, 2048));
  const bool fact = in.Flag() || adpcm;
  const uint32_t factFrames = in.Take(4);
  const uint8_t lies = in.Byte();  // which sizes lie
  const uint32_t lyingSize = in.Take(4);
  const bool junk = in.Flag();
  const std::vector<uint8_t> data = in.Rest(mostData);

  RiffWriter wave;
  wave.Tag("RIFF");
  wave.U32(0);  // set below
  wave.Tag("WAVE");
  wave.Tag("fmt ");
  wave.U32(lies & 1 ? lyingSize : static_cast<uint32_t>(fmt.Size()));
  wave.Bytes(fmt.bytes());
  if (fact) {
    wave.Tag("fact");
    wave.U32(lies & 2 ? lyingSize : 4);
    wave.U32(factFrames);
  }
  if (junk) {
    wave.Tag("LIST");
    wave.U32(4);
    wave.Tag("INFO");
  }
  wave.Tag("data");
  wave.U32(lies & 4 ? lyingSize : static_cast<uint32_t>(data.size()));
  wave.Bytes(data);
  wave.Poke32(4, lies & 8 ? lyingSize : static_cast<uint32_t>(wave.Size() - 8));
  return wave.bytes();
}

const std::string& ScratchFile() {
  static const std::string path = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/jingler-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    static std::string dir = pattern;
    std::atexit([] {
      std::remove((dir + "/input.wav").c_str());
      ::rmdir(dir.c_str());
    });
    return pattern + "/input.wav";
  }();
  return path;
}

// One offline session per format, opened once: session handles are never
// reused, so opening one per input would run out of them.
MixSessionHandle SessionFor(uint16_t rateCode, uint16_t channels) {
  static MixSessionHandle sessions[3][2] = {};
  const int r = rateCode == 11 ? 0 : rateCode == 22 ? 1 : 2;
  MixSessionHandle& session = sessions[r][channels - 1];
  if (session == 0) {
    MixSetOutputKind(MixOutputKind::Offline);
    const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, channels,
                             rateCode};
    session = MixConfigureInit(&config);
    if (session == 0 || MixOpenChannel(session, 7, OpenAllChannels) != 0 ||
        MixActivate(session, 1) != 0)
      std::abort();
  }
  return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fields in(data, size);
  const uint8_t format = in.Byte();
  static const uint16_t kRateCodes[] = {11, 22, 44};
  const uint16_t rateCode = kRateCodes[format % 3];
  const uint16_t channels = static_cast<uint16_t>(1 + format / 3 % 2);
  const int16_t channel = static_cast<int16_t>(format / 6 % 8);
  const uint16_t loops = (format & 0x80) ? 0xFFFF : 0;
  const MixSessionHandle session = SessionFor(rateCode, channels);
  const std::vector<uint8_t> image = MakeWave(in, rateCode == 11   ? 11025
                                                  : rateCode == 22 ? 22050
                                                                   : 44100);

  const std::string& path = ScratchFile();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(image.data(), 1, image.size(), file);
  std::fclose(file);

  const MixWaveHandle wave = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  if (wave == 0) {
    if (*MixLastOpenError() == '\0') std::abort();  // a refusal always says why
    return 0;
  }
  if (MixWaveFrames(session, wave) == 0) std::abort();
  const PlayParams play{sizeof(PlayParams), session, channel, wave, 0, PlayHighPriority, loops};
  MixPlay(&play);
  std::vector<int16_t> out(size_t{MixSessionBufferFrames(session)} * channels);
  for (int i = 0; i < 3; ++i)
    MixRenderOffline(session, out.data(), MixSessionBufferFrames(session));
  MixFreeWave(session, wave);
  MixRenderOffline(session, out.data(), MixSessionBufferFrames(session));
  MixPump();
  return 0;
}
