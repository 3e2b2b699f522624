// Every kind of file the open dialog offers, written here by libsndfile from
// one reference tone, loads whole: its length, pitch and level survive
// decoding and conversion into each session format, in one pass and in
// stretches side by side. Compressed files are where a length guessed from
// the file's size goes wrong, so they are in the table beside the plain ones.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "MixerTestWaves.h"
#include "WaveLoader.h"

namespace mixertest {
namespace {

constexpr double kHertz = 440;
constexpr double kSeconds = 1.5;
constexpr double kAmplitude = 0.5;

struct FileKind {
  const char* name;
  int format;  // libsndfile major | subtype
  int rate;
  int channels;
  // Frames (at the file's rate) by which the decoded length may differ
  // from the tone's: a block codec pads its last block, a lossy one its
  // last frame.
  int slackFrames;
  double levelTolerance;  // of the peak, as a fraction
};
void PrintTo(const FileKind& k, std::ostream* os) { *os << k.name; }

// Rates and channel counts vary so that every path is taken: the same
// format as the 44.1 kHz stereo session (read straight through), channel
// mapping alone, and rate conversion up and down.
const FileKind kKinds[] = {
    {"WavPcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 0, 0.04},
    {"WavPcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"WavPcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 0, 0.04},
    {"WavPcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1, 0, 0.04},
    {"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2, 0, 0.04},
    {"WavALaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, 0, 0.04},
    {"WavMuLaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 16000, 2, 0, 0.04},
    {"WavImaAdpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1, 2048, 0.05},
    {"WavMsAdpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2, 2048, 0.05},
    {"WavGsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 320, 0.15},
    {"Aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 0, 0.04},
    {"Au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 22050, 2, 0, 0.04},
    {"Caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 48000, 1, 0, 0.04},
    {"W64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"Rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 48000, 2, 0, 0.04},
    {"Flac16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"Flac24", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 1, 0, 0.04},
    {"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 0, 0.08},
    {"OggOpus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 0, 0.08},
    {"Mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1152, 0.08},
    {"Avr", SF_FORMAT_AVR | SF_FORMAT_PCM_16, 22050, 1, 0, 0.04},
    {"Htk", SF_FORMAT_HTK | SF_FORMAT_PCM_16, 16000, 1, 0, 0.04},
    {"Iff", SF_FORMAT_SVX | SF_FORMAT_PCM_16, 22050, 1, 0, 0.04},
    {"Mat4", SF_FORMAT_MAT4 | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"Mat5", SF_FORMAT_MAT5 | SF_FORMAT_PCM_16, 48000, 2, 0, 0.04},
    {"Mpc2k", SF_FORMAT_MPC2K | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"Paf", SF_FORMAT_PAF | SF_FORMAT_PCM_16, 44100, 2, 0, 0.04},
    {"Pvf", SF_FORMAT_PVF | SF_FORMAT_PCM_16, 8000, 1, 0, 0.04},
    {"Sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 22050, 1, 0, 0.04},
    {"Ircam", SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 32000, 2, 0, 0.04},
    {"Voc", SF_FORMAT_VOC | SF_FORMAT_PCM_16, 22050, 1, 0, 0.04},
    {"Nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 16000, 2, 0, 0.04},
    {"WavEx", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 2, 0, 0.04},
    {"Wve", SF_FORMAT_WVE | SF_FORMAT_ALAW, 8000, 1, 0, 0.04},
    {"Xi", SF_FORMAT_XI | SF_FORMAT_DPCM_16, 44100, 1, 0, 0.04},
};

struct SessionKind {
  uint32_t rate;
  uint16_t channels;
};
void PrintTo(const SessionKind& s, std::ostream* os) {
  *os << s.rate << (s.channels == 1 ? "Mono" : "Stereo");
}

// One pass on one thread, or small stretches on several.
mixcore::WaveLoader::Options Pass(bool stretches) {
  mixcore::WaveLoader::Options options;
  options.workers = stretches ? 4 : 1;
  options.stretchFrames = 4096;
  return options;
}

mixcore::WaveData LoadOrFail(const std::string& path, const SessionKind& session, bool stretches) {
  mixcore::WaveData wave;
  std::string error;
  EXPECT_TRUE(mixcore::WaveLoader(session.rate, session.channels, Pass(stretches))
                  .Load(path.c_str(), wave, error))
      << error;
  return wave;
}

class FileKinds : public testing::TestWithParam<std::tuple<FileKind, SessionKind, bool>> {};

TEST_P(FileKinds, LoadWholeWithTheirPitchAndLevel) {
  const auto& [kind, session, stretches] = GetParam();
  TempDir dir;
  const std::string path = dir.Path("tone");
  WriteWave(path, kind.format, kind.rate, kind.channels,
            Tone(kHertz, kSeconds, kind.rate, kind.channels, kAmplitude));
  const mixcore::WaveData wave = LoadOrFail(path, session, stretches);
  ASSERT_GT(wave.frames, 0u);
  const double expected = kSeconds * session.rate;
  const double slack = 2 + static_cast<double>(kind.slackFrames) * session.rate / kind.rate;
  EXPECT_NEAR(wave.frames, expected, slack);
  if (stretches) {
    // The joins are not heard: frame for frame within one step of one pass.
    const mixcore::WaveData one = LoadOrFail(path, session, false);
    ASSERT_EQ(wave.frames, one.frames);
    int worst = 0;
    for (size_t i = 0; i < one.samples.size(); ++i)
      worst = std::max(worst, std::abs(one.samples[i] - wave.samples[i]));
    EXPECT_LE(worst, 1);
  }
  for (int ch = 0; ch < session.channels; ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    EXPECT_NEAR(
        MeasureFrequency(wave.samples, session.channels, ch, static_cast<int>(session.rate)),
        kHertz, kHertz * 0.003);
    EXPECT_NEAR(PeakLevel(wave.samples, session.channels, ch), 16384, 16384 * kind.levelTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Loading, FileKinds,
                         testing::Combine(testing::ValuesIn(kKinds),
                                          testing::Values(SessionKind{11025, 1},
                                                          SessionKind{44100, 2}),
                                          testing::Bool()),
                         [](const auto& each) {
                           std::ostringstream name;
                           name << std::get<0>(each.param).name << "To";
                           PrintTo(std::get<1>(each.param), &name);
                           name << (std::get<2>(each.param) ? "InStretches" : "InOnePass");
                           return name.str();
                         });

// A compressed file cut short loads the sound that is there, and the same
// whether it is read in one pass or in stretches, which must not drop a
// stretch that found the end.
TEST(Loading, TruncatedCompressedFilesLoadWhatIsThere) {
  for (const int format : {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS}) {
    SCOPED_TRACE(format);
    TempDir dir;
    const std::string path = dir.Path("cut");
    WriteWave(path, format, 44100, 2, Tone(kHertz, 4.0, 44100, 2, kAmplitude));
    auto bytes = ReadBytes(path);
    bytes.resize(bytes.size() * 6 / 10);
    WriteBytes(path, bytes);
    const SessionKind session{44100, 2};
    const mixcore::WaveData one = LoadOrFail(path, session, false);
    const mixcore::WaveData many = LoadOrFail(path, session, true);
    // The header's bytes, and Vorbis's codebooks, make the sound less than
    // 60 % of the whole: a pure tone packs tightly.
    EXPECT_GT(one.frames, 0.35 * 4.0 * 44100);
    EXPECT_LT(one.frames, 0.62 * 4.0 * 44100);
    EXPECT_EQ(many.frames, one.frames);
    EXPECT_NEAR(MeasureFrequency(one.samples, 2, 0, 44100), kHertz, kHertz * 0.003);
  }
}

// Silence packs into a few bytes a second: its length comes from decoding,
// not from the file's size.
TEST(Loading, AFlacOfSilenceLoadsWhole) {
  TempDir dir;
  const std::string path = dir.Path("silence.flac");
  WriteWave(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
            std::vector<float>(size_t{44100} * 2 * 20, 0.0f));
  for (const bool stretches : {false, true}) {
    const mixcore::WaveData wave = LoadOrFail(path, {44100, 2}, stretches);
    EXPECT_EQ(wave.frames, 20u * 44100) << (stretches ? "in stretches" : "in one pass");
    EXPECT_EQ(std::count(wave.samples.begin(), wave.samples.end(), 0),
              static_cast<long>(wave.samples.size()));
  }
}

// A block codec's header may promise far more frames than its bytes hold;
// the decoder pads the last block out to that length. What loads is the
// sound that is there: not refused as too large, nor hours of silence.
TEST(Loading, ABlockFilePromisingMoreThanItHoldsLoadsWhatIsThere) {
  TempDir dir;
  const std::string path = dir.Path("blocks.wav");
  WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1,
            Tone(kHertz, 1.0, 11025, 1, kAmplitude));
  std::vector<uint8_t> bytes = ReadBytes(path);
  const auto find = [&](const char* tag) {
    return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), tag, tag + 4) -
                               bytes.begin());
  };
  const auto peek16 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
  };
  const auto poke32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const size_t fmt = find("fmt ");
  const size_t data = find("data");
  ASSERT_LT(data, bytes.size());
  const uint32_t blockBytes = peek16(fmt + 20);
  const uint32_t blockFrames = peek16(fmt + 26);
  // Keep the header and three and a half blocks, and make every size in the
  // header claim two gigabytes.
  bytes.resize(data + 8 + blockBytes * 7 / 2);
  poke32(4, 0x7FFFFFF0);
  poke32(data + 4, 0x7FFFFFE0);
  const size_t fact = find("fact");
  if (fact < data) poke32(fact + 8, 0x7FFFFFE0);
  WriteBytes(path, bytes);

  for (const bool stretches : {false, true}) {
    SCOPED_TRACE(stretches ? "in stretches" : "in one pass");
    const mixcore::WaveData wave = LoadOrFail(path, {11025, 1}, stretches);
    // Four-bit samples: at most two a byte.
    EXPECT_LE(wave.frames, 2 * bytes.size());
    EXPECT_GE(wave.frames, 3 * blockFrames);
    EXPECT_NEAR(MeasureFrequency(wave.samples, 1, 0, 11025), kHertz, kHertz * 0.01);
  }
}

}  // namespace
}  // namespace mixertest
