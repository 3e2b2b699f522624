// Loading wave files: what is refused and why, what every encoding and rate
// becomes in each session format, and how channels are mapped.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <thread>
#include <tuple>

#include "FileView.h"
#include "MixerFixture.h"
#include "Resampler.h"
#include "SanitizedBuild.h"
#include "WaveLoader.h"

namespace mixertest {
namespace {

// Makes a whole 16-bit WAV file in memory at 44100 Hz, with a data size that matches its samples.
// The cases below rely on its layout: a 44-byte header, then two bytes a sample, so Image(100) is
// 244 bytes long.
std::vector<uint8_t> Image(uint32_t frames, int channels = 1) {
  std::vector<int16_t> samples(frames * channels);
  // The arithmetic is in size_t, so results below zero wrap round and the cast to int16_t brings
  // them back: i = 0 gives -1000 and i = 1 gives -963. Values stay between -1000 and 999.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(i * 37 % 2000 - 1000);
  return Pcm16Image(44100, channels, samples, static_cast<uint32_t>(samples.size() * 2));
}

// Overwrites four bytes in place, lowest byte first, as RIFF stores its sizes. It neither grows
// the vector nor checks the range, so at + 3 must lie inside it.
void Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One file that must be refused. The file is made while the test runs, in that test's own
// directory, so the cases share nothing on disk; a case may also return a path at which nothing
// was made.
struct BadFileCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the path to open
  const char* error;                                // how MixLastOpenError begins
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct. The other PrintTo functions serve the same end.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsRefusedWithAReason) {
  const BadFileCase& c = GetParam();
  OfflineMixer mixer(44, 2);
  TempDir dir;
  const std::string path = c.make(dir);
  // A handle of 0 is how MixOpenWave reports a refusal; the reason is then asked for separately.
  EXPECT_EQ(MixOpenWave(mixer.Session(), path.c_str(), 0, OpenFromFile), 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // rfind gives 0 when the message begins with c.error. Whatever follows the prefix is left open,
  // which the cases ending in a colon need.
  EXPECT_EQ(std::string(MixLastOpenError()).rfind(c.error, 0), 0u) << MixLastOpenError();
}

// The cases keep bare pointers into this string through c_str(), so it has to outlive them; at
// namespace scope it lasts until the program ends.
const std::string kNotAWave = "it is not a sound file Jingler can read: ";

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Loading, BadFile,
    testing::Values(
        BadFileCase{"Missing", [](const TempDir& d) { return d.Path("absent.wav"); },
                    "the file does not exist"},
        BadFileCase{"InAMissingFolder", [](const TempDir& d) { return d.Path("no/such.wav"); },
                    "the file does not exist"},
        BadFileCase{"NoPath", [](const TempDir&) { return std::string(); }, "no file was named"},
        BadFileCase{"Folder",
                    [](const TempDir& d) {
                      ::mkdir(d.Path("sub.wav").c_str(), 0755);
                      // The folder carries a .wav name, so the refusal has to come from what the
                      // path is and not from how it is spelled.
                      return d.Path("sub.wav");
                    },
                    "it is a folder, not a file"},
        BadFileCase{"NamedPipe",
                    [](const TempDir& d) {
                      ::mkfifo(d.Path("pipe.wav").c_str(), 0644);
                      // An ordinary blocking open of a pipe for reading waits for a writer, and
                      // none comes here. A loader that opened it that way would hang this test
                      // rather than fail it.
                      return d.Path("pipe.wav");
                    },
                    "it is not a regular file"},
        BadFileCase{"Empty",
                    [](const TempDir& d) {
                      WriteBytes(d.Path("e.wav"), {});
                      return d.Path("e.wav");
                    },
                    "it is empty"},
        BadFileCase{"Text",
                    [](const TempDir& d) {
                      const std::string text = "This is a list of cues, not a sound.\n";
                      WriteBytes(d.Path("t.wav"), std::vector<uint8_t>(text.begin(), text.end()));
                      return d.Path("t.wav");
                    },
                    kNotAWave.c_str()},
        BadFileCase{"HeaderCutShort",
                    [](const TempDir& d) {
                      auto bytes = Image(100);
                      // Twenty bytes hold the RIFF header (12) and the tag and size of the format
                      // chunk (8), so the file stops just before the format itself.
                      bytes.resize(20);
                      WriteBytes(d.Path("h.wav"), bytes);
                      return d.Path("h.wav");
                    },
                    kNotAWave.c_str()},
        BadFileCase{"ZeroChannels",
                    [](const TempDir& d) {
                      auto bytes = Image(100);
                      // Bytes 22 and 23 are the channel count in the format chunk. The rest of the
                      // image stays well formed, so the count alone is what gets it refused.
                      bytes[22] = bytes[23] = 0;
                      WriteBytes(d.Path("z.wav"), bytes);
                      return d.Path("z.wav");
                    },
                    kNotAWave.c_str()},
        BadFileCase{"RiffWithGarbage",
                    [](const TempDir& d) {
                      std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 200, 0,
                                                    0,   0,   'W', 'A', 'V', 'E'};
                      // Only the first 12 bytes look like a wave file. The filler starts 11, 84,
                      // 157, 230, which is no chunk tag, and as 73 is odd the 200 values are all
                      // different modulo 256.
                      for (int i = 0; i < 200; ++i)
                        bytes.push_back(static_cast<uint8_t>(i * 73 + 11));
                      WriteBytes(d.Path("g.wav"), bytes);
                      return d.Path("g.wav");
                    },
                    kNotAWave.c_str()},
        BadFileCase{"NoSamples",
                    [](const TempDir& d) {
                      // The header is complete and its data chunk is empty, so this file gets past
                      // the check for a readable sound file and is refused with a different
                      // message from the cases above.
                      WriteBytes(d.Path("n.wav"), Image(0));
                      return d.Path("n.wav");
                    },
                    "it holds no sound"}),
    [](const auto& each) { return each.param.name; });

// One file whose header and contents disagree but which must still load. Here make returns the
// bytes and the test writes them, unlike BadFileCase, whose function writes its own file.
struct OddFileCase {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  uint32_t frames;  // what loads
};
void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

class OddFile : public testing::TestWithParam<OddFileCase> {};

TEST_P(OddFile, LoadsWhatIsThere) {
  const OddFileCase& c = GetParam();
  // The session has the rate and the single channel of Image's default, so nothing is converted
  // and the frames loaded can be compared directly with the frames in the file.
  OfflineMixer mixer(44, 1);
  TempDir dir;
  WriteBytes(dir.Path("odd.wav"), c.make());
  const MixWaveHandle wave =
      MixOpenWave(mixer.Session(), dir.Path("odd.wav").c_str(), 0, OpenFromFile);
  ASSERT_NE(wave, 0u) << MixLastOpenError();
  // A successful open leaves the last error empty, so a caller cannot take an older message for a
  // new one.
  EXPECT_STREQ(MixLastOpenError(), "");
  EXPECT_EQ(MixWaveFrames(mixer.Session(), wave), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Loading, OddFile,
                         testing::Values(OddFileCase{"DataSizeClaimsTwoGigabytes",
                                                     [] {
                                                       auto bytes = Image(100);
                                                       // Offset 40 is the data chunk's size in the 44-byte
                                                       // header. It now claims about 2 GiB while 200 bytes
                                                       // follow, and the 100 frames those bytes make are
                                                       // what must load.
                                                       Poke32(bytes, 40, 0x7FFFFFF0);
                                                       // The RIFF size counts what follows its own 8 bytes,
                                                       // hence 36 more than the data size. The sum,
                                                       // 0x80000014, is past the range of int but fits in
                                                       // uint32_t, so the u suffix matters.
                                                       Poke32(bytes, 4, 0x7FFFFFF0u + 36);
                                                       return bytes;
                                                     },
                                                     100},
                                         OddFileCase{"RiffSizeWrong",
                                                     [] {
                                                       auto bytes = Image(100);
                                                       // A RIFF size of 12 would end the file at byte 20,
                                                       // ahead of the samples; the load must go by the
                                                       // chunks that are really there.
                                                       Poke32(bytes, 4, 12);
                                                       return bytes;
                                                     },
                                                     100},
                                         OddFileCase{"HalfASampleAtTheEnd",
                                                     [] {
                                                       auto bytes = Image(100);
                                                       bytes.push_back(0x40);
                                                       // The data size counts the extra byte: 201 bytes are
                                                       // 100 whole samples and half of one, and the half is
                                                       // dropped.
                                                       Poke32(bytes, 40, 201);
                                                       return bytes;
                                                     },
                                                     100},
                                         OddFileCase{"CutInTheData",
                                                     [] {
                                                       auto bytes = Image(100);
                                                       // Keeps the header and 60 of the 100 samples. The
                                                       // header still promises 200 bytes, but only 120 are
                                                       // present, so 60 frames load.
                                                       bytes.resize(44 + 2 * 60);
                                                       return bytes;
                                                     },
                                                     60}),
                         [](const auto& each) { return each.param.name; });

// Whatever is cut off or overwritten, loading returns a wave or refuses with
// a reason, and reads nothing out of bounds (AddressSanitizer builds see
// that); a file cut short never gives more than the whole one.
TEST(Loading, DamagedFilesLoadCleanlyOrAreRefused) {
  OfflineMixer mixer(22, 2);
  TempDir dir;
  struct Source {
    int format;
    int channels;
  };
  // One source is plain PCM, two are block codecs whose headers also describe their blocks, and
  // the last is float with three channels, which must be mapped down to the session's two.
  for (const Source source :
       {Source{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2}, Source{SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1},
        Source{SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2},
        Source{SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 3}}) {
    SCOPED_TRACE(source.format);
    const std::string whole = dir.Path("whole.wav");
    WriteWave(whole, source.format, 22050, source.channels,
              Tone(440, 0.05, 22050, source.channels, 0.5));
    const std::vector<uint8_t> bytes = ReadBytes(whole);
    const MixWaveHandle intact = MixOpenWave(mixer.Session(), whole.c_str(), 0, OpenFromFile);
    ASSERT_NE(intact, 0u);
    // The intact file's length is the upper bound for the cut copies below; without it, frames
    // made up by a decoder would go unnoticed.
    const uint32_t frames = MixWaveFrames(mixer.Session(), intact);
    const std::string damaged = dir.Path("damaged.wav");
    // Returns the frames loaded, 0 for a refusal.
    auto load = [&](const std::vector<uint8_t>& image, const std::string& what) -> uint32_t {
      WriteBytes(damaged, image);
      const MixWaveHandle wave = MixOpenWave(mixer.Session(), damaged.c_str(), 0, OpenFromFile);
      if (wave == 0) {
        // A refusal without a message counts as a failure too, since the user would be left with
        // no reason.
        EXPECT_STRNE(MixLastOpenError(), "") << what;
        return 0;
      }
      const uint32_t loaded = MixWaveFrames(mixer.Session(), wave);
      EXPECT_GT(loaded, 0u) << what;
      // Hundreds of images go through this one session, so each wave is released as soon as it has
      // been measured.
      MixFreeWave(mixer.Session(), wave);
      return loaded;
    };
    // Lengths run 0, 5, 10, 15 and so on. As 5 is odd, the cuts fall at each remainder modulo 2, 4
    // and 8 in turn, and so inside fields and samples as well as between them. A refusal returns 0
    // and meets the bound as well.
    for (size_t length = 0; length < bytes.size(); length += 5) {
      const std::string what = "cut at " + std::to_string(length);
      EXPECT_LE(load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), what), frames)
          << what;
    }
    // A changed rate or channel count legitimately changes the length, so
    // here only a clean outcome counts.
    for (size_t at = 0; at < 80 && at < bytes.size(); ++at) {
      // The lowest and highest byte values push header fields to their extremes: sizes and counts
      // become very small or very large. Each image differs from the intact one in a single byte,
      // so a failure points to one field.
      for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
        auto image = bytes;
        image[at] = value;
        // The returned length is ignored on purpose. The checks made here are those inside the
        // lambda: a refusal has a message and a success has at least one frame.
        load(image, "byte " + std::to_string(at) + " set to " + std::to_string(value));
      }
    }
  }
}

TEST(Loading, PermissionDeniedIsSaid) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  OfflineMixer mixer(44, 1);
  TempDir dir;
  // The image is valid, so once its mode is cleared the permission is the only thing left to
  // refuse it for.
  WriteBytes(dir.Path("locked.wav"), Image(10));
  ::chmod(dir.Path("locked.wav").c_str(), 0);
  EXPECT_EQ(MixOpenWave(mixer.Session(), dir.Path("locked.wav").c_str(), 0, OpenFromFile), 0u);
  EXPECT_STREQ(MixLastOpenError(), "it may not be read (permission denied)");
}

// ---------------------------------------------------------------------------

struct Encoding {
  const char* name;
  int format;
  int rate;
  int channels;
};
void PrintTo(const Encoding& e, std::ostream* os) { *os << e.name; }

// A session as OfflineMixer takes it, by a short rate code such as 22 and not in Hz. The tests ask
// mixer.Rate() for the real rate when they need to calculate with it.
struct CodedSessionKind {
  uint16_t rateCode;
  uint16_t channels;
};
void PrintTo(const CodedSessionKind& s, std::ostream* os) {
  *os << s.rateCode << (s.channels == 1 ? "kMono" : "kStereo");
}

class Encodings : public testing::TestWithParam<std::tuple<Encoding, CodedSessionKind>> {};

// A 440 Hz tone at half scale keeps its pitch, length and level through
// decoding, channel mapping and rate conversion.
TEST_P(Encodings, ToneKeepsPitchLengthAndLevel) {
  const auto& [encoding, kind] = GetParam();
  constexpr double kHertz = 440;
  constexpr double kSeconds = 0.4;
  TempDir dir;
  const std::string path = dir.Path("tone.wav");
  WriteWave(path, encoding.format, encoding.rate, encoding.channels,
            Tone(kHertz, kSeconds, encoding.rate, encoding.channels, 0.5));
  OfflineMixer mixer(kind.rateCode, kind.channels);
  const MixWaveHandle wave = MixOpenWave(mixer.Session(), path.c_str(), 0, OpenFromFile);
  ASSERT_NE(wave, 0u) << MixLastOpenError();
  const uint32_t frames = MixWaveFrames(mixer.Session(), wave);
  // Block codecs come back padded with silence to a whole last block (up to
  // 2048 frames for stereo at 22 kHz); allow for that.
  const bool blocks = (encoding.format & SF_FORMAT_SUBMASK) == SF_FORMAT_IMA_ADPCM ||
                      (encoding.format & SF_FORMAT_SUBMASK) == SF_FORMAT_MS_ADPCM;
  // Length is judged at the session's rate, not the file's: 0.4 s is 8820 frames at 22050 Hz
  // whatever rate the file was written at, so 8818 is the fewest accepted there.
  const double expected = kSeconds * mixer.Rate();
  EXPECT_GE(frames, expected - 2);
  EXPECT_LE(frames, expected + 2 + (blocks ? 0.075 * mixer.Rate() : 0));
  ASSERT_EQ(ChannelOf({}, 1, 0).size(), 0u);
  ASSERT_EQ(mixer.Play(wave, 0), 0);
  // Renders only as many frames as the tone itself lasts, which keeps a block codec's padding of
  // silence out of the pitch and level measurements.
  std::vector<int16_t> out = mixer.Render(static_cast<size_t>(expected));
  for (int ch = 0; ch < mixer.Channels(); ++ch) {
    SCOPED_TRACE("channel " + std::to_string(ch));
    EXPECT_NEAR(MeasureFrequency(out, mixer.Channels(), ch, mixer.Rate()), kHertz, kHertz * 0.003);
    // Half scale is 16384 steps of 32768. The 4 % tolerance accepts peaks from about 15729 to
    // 17039, while the 0.3 % on pitch above allows about 1.3 Hz.
    EXPECT_NEAR(PeakLevel(out, mixer.Channels(), ch), 16384, 16384 * 0.04);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loading, Encodings,
    testing::Combine(
        testing::Values(
            Encoding{"Unsigned8Bit8kMono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1},
            Encoding{"Pcm16At44kStereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
            Encoding{"Pcm24At48kStereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2},
            Encoding{"Pcm32At96kMono", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1},
            Encoding{"FloatAt32kStereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2},
            Encoding{"DoubleAt22kMono", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 22050, 1},
            Encoding{"MuLaw8kMono", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1},
            Encoding{"ALaw16kStereo", SF_FORMAT_WAV | SF_FORMAT_ALAW, 16000, 2},
            Encoding{"ImaAdpcm11kMono", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 1},
            Encoding{"MsAdpcm22kStereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2},
            Encoding{"Extensible48kSixChannels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6},
            Encoding{"ExtensibleFloat44kQuad", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 44100, 4}),
        testing::Values(CodedSessionKind{11, 1}, CodedSessionKind{11, 2}, CodedSessionKind{22, 1},
                        CodedSessionKind{22, 2}, CodedSessionKind{44, 1}, CodedSessionKind{44, 2})),
    [](const auto& each) {
      // Joins both halves of the parameter into one name, such as MuLaw8kMonoTo11kMono, so that
      // each of the 72 combinations can be told apart and run alone.
      std::ostringstream name;
      PrintTo(std::get<1>(each.param), &name);
      return std::string(std::get<0>(each.param).name) + "To" + name.str();
    });

// ---------------------------------------------------------------------------

struct MappingCase {
  const char* name;
  int channels;                // in the file
  std::vector<int16_t> frame;  // one frame, repeated
  uint16_t sessionChannels;
  std::vector<int16_t> expected;  // the frame the session holds
};
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class ChannelMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(ChannelMapping, MapsToTheSessionsChannels) {
  const MappingCase& c = GetParam();
  TempDir dir;
  std::vector<int16_t> samples;
  for (int f = 0; f < 50; ++f) samples.insert(samples.end(), c.frame.begin(), c.frame.end());
  // The file is written at the session's own rate, so no resampling filter touches the samples.
  // What comes out shows the mapping alone, and the frame count stays exactly 50.
  WritePcm16(dir.Path("m.wav"), 22050, c.channels, samples);
  OfflineMixer mixer(22, c.sessionChannels);
  const MixWaveHandle wave =
      MixOpenWave(mixer.Session(), dir.Path("m.wav").c_str(), 0, OpenFromFile);
  ASSERT_NE(wave, 0u) << MixLastOpenError();
  ASSERT_EQ(MixWaveFrames(mixer.Session(), wave), 50u);
  ASSERT_EQ(mixer.Play(wave, 0), 0);
  const auto out = mixer.Render(50);
  // The output is interleaved, so i modulo the session's channel count picks the expected channel.
  // One step of difference is allowed for rounding.
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_NEAR(out[i], c.expected[i % c.expected.size()], 1) << "sample " << i;
}

// The stereo weights are divided by their sum, which keeps the mix in range. For six channels,
// left is (1200 + (600 + 600 + 0 + 0) / 2) / 3 = 600 and right is (-1200 + 600) / 3 = -200. For
// three channels, left is (900 + 600 / 2) / 1.5 = 800. To mono, the channels weigh the same: 1200
// / 6 = 200.
INSTANTIATE_TEST_SUITE_P(
    Loading, ChannelMapping,
    testing::Values(
        MappingCase{"MonoToMonoUnchanged", 1, {-12345}, 1, {-12345}},
        MappingCase{"StereoToStereoUnchanged", 2, {321, -32768}, 2, {321, -32768}},
        MappingCase{"MonoDuplicatedToStereo", 1, {-7000}, 2, {-7000, -7000}},
        MappingCase{"StereoAveragedToMono", 2, {1000, 3000}, 1, {2000}},
        MappingCase{"SixChannelsAveragedToMono", 6, {1200, -1200, 600, 600, 0, 0}, 1, {200}},
        // Left and right keep their sides; the others go to both at half weight.
        MappingCase{"SixChannelsToStereo", 6, {1200, -1200, 600, 600, 0, 0}, 2, {600, -200}},
        MappingCase{"ThreeChannelsToStereo", 3, {900, 300, 600}, 2, {800, 400}},
        MappingCase{"FullScaleStaysInRange", 4, {32767, 32767, 32767, 32767}, 2, {32767, 32767}}),
    [](const auto& each) { return each.param.name; });

// ---------------------------------------------------------------------------

mixcore::WaveLoader::Options Limit(uint64_t bytes) {
  mixcore::WaveLoader::Options options;
  // Only the limit is changed; the workers and the stretch size keep their defaults.
  options.limitBytes = bytes;
  return options;
}

TEST(Loading, WavesLargerThanTheLimitAreRefused) {
  TempDir dir;
  std::string error;
  mixcore::WaveData wave;
  WritePcm16(dir.Path("k.wav"), 44100, 2,
             std::vector<int16_t>(2000, 5));  // 1000 frames, 4000 bytes
  // The limit is inclusive: 1000 frames of two 2-byte samples are 4000 bytes and still load, while
  // one byte less is refused below.
  const mixcore::WaveLoader exact(44100, 2, Limit(4000));
  EXPECT_TRUE(exact.Load(dir.Path("k.wav").c_str(), wave, error)) << error;
  EXPECT_EQ(wave.frames, 1000u);
  const mixcore::WaveLoader tight(44100, 2, Limit(3999));
  EXPECT_FALSE(tight.Load(dir.Path("k.wav").c_str(), wave, error));
  // The message gives whole mebibytes rounded up, so even these few thousand bytes read as 1 MiB
  // and not as 0.
  EXPECT_EQ(error, "it is too large to hold in memory (1 MiB)");
  // The wave still held the 1000 frames of the successful load before this, so the check shows
  // that a refused load empties what it was given.
  EXPECT_TRUE(wave.samples.empty());
  // Rate and channel conversion count: 8 kHz mono grows 11-fold into 44.1 kHz stereo.
  WritePcm16(dir.Path("s.wav"), 8000, 1, std::vector<int16_t>(1000, 5));
  const mixcore::WaveLoader grown(44100, 2, Limit(20000));
  // The file has only 2000 bytes of samples. Converted, they become about 5512 frames of 4 bytes,
  // some 22050 bytes, which is over the limit of 20000. A check on the file's own size would let
  // it through.
  EXPECT_FALSE(grown.Load(dir.Path("s.wav").c_str(), wave, error));
  EXPECT_EQ(error, "it is too large to hold in memory (1 MiB)");
}

// Calls into the libraries that check none (libsoxr) or not all
// (libsndfile) of their own allocations, made once the other loads have
// taken the rest of the address space: each is refused with std::bad_alloc,
// which fails the load as memory running out does, instead of crashing the
// program. Each runs in a child held to the address space it has (exit 0:
// refused; 1: it ran; 2: no limit could be set).
struct NoRoomCase {
  const char* name;
  // Makes what the call needs while there is room; returns the call.
  std::function<std::function<void()>()> prepare;
};
void PrintTo(const NoRoomCase& c, std::ostream* os) { *os << c.name; }

class NoRoomLeft : public testing::TestWithParam<NoRoomCase> {};

// Runs in the child process of a death test and ends it with one of the exit codes above. It
// leaves through _exit, so no destructors or exit handlers run while the address space is capped.
[[noreturn]] void CallWithNoRoomLeft(const std::function<void()>& call) {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The first field of statm is the process's whole mapped size in pages. If it cannot be read,
    // pages stays 0 and the child reports that no limit could be set.
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  // Pages times page size is what is mapped at this moment, so as a limit it leaves no room for
  // new mappings. Memory the allocator already holds can still be handed out.
  const rlimit held{static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)),
                    RLIM_INFINITY};
  if (pages == 0 || ::setrlimit(RLIMIT_AS, &held) != 0) ::_exit(2);
  try {
    call();
  } catch (const std::bad_alloc&) {
    ::_exit(0);
  }
  ::_exit(1);
}

TEST_P(NoRoomLeft, ACallIntoALibraryIsRefused) {
  if (JINGLER_SANITIZED_BUILD)
    GTEST_SKIP() << "a sanitizer's shadow memory cannot be held to an address-space limit";
  // Preparing has to come before the death test: inside the child it would fall under the limit,
  // and its own allocations could fail in place of the library call's.
  const std::function<void()> call = GetParam().prepare();
  EXPECT_EXIT(CallWithNoRoomLeft(call), testing::ExitedWithCode(0), "");
}

// Takes the resampler's output and keeps none of it, so the sink adds no allocation of its own to
// the call being tested.
struct Anywhere final : mixcore::ResampledSink {
  bool Keep(const int16_t*, size_t) override { return true; }
};

INSTANTIATE_TEST_SUITE_P(
    Loading, NoRoomLeft,
    testing::Values(NoRoomCase{"AResamplersRun",
                               [] {
                                 // std::function requires a copyable callable, so the lambda holds
                                 // its objects by shared_ptr. Copies then share one resampler and
                                 // one block, both made before the limit is set.
                                 std::shared_ptr<mixcore::Resampler> resampler =
                                     mixcore::Resampler::Create(96000, 11025, 2);
                                 // Two channels of 16384 frames, matching the frame count passed
                                 // to Drain; a smaller block would be read past its end.
                                 auto block =
                                     std::make_shared<std::vector<float>>(2 * 16384, 0.25f);
                                 return std::function<void()>([resampler, block] {
                                   Anywhere sink;
                                   resampler->Drain(block->data(), 16384, sink);
                                 });
                               }},
                    NoRoomCase{
                        "ADecodersOpening",
                        [] {
                          auto bytes = std::make_shared<std::vector<uint8_t>>(Image(1000, 2));
                          auto source =
                              std::make_shared<mixcore::WaveSource>(mixcore::WaveSource::OfImage(
                                  bytes->data(), static_cast<int64_t>(bytes->size()), nullptr));
                          // The lambda captures bytes without using it, because source was built
                          // from a bare pointer into that vector and the vector has to live as
                          // long.
                          return std::function<void()>([bytes, source] {
                            // The view is made and opened inside the call, so whatever opening the
                            // decoder allocates is asked for under the limit.
                            mixcore::FileView view(*source);
                            SF_INFO header{};
                            view.Open(header);
                          });
                        }}),
    [](const auto& each) { return std::string(each.param.name); });

// ---------------------------------------------------------------------------

struct StretchCase {
  const char* name;
  int rate;
  int channels;
  uint32_t sessionRate;
  uint16_t sessionChannels;
  unsigned workers;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class Stretches : public testing::TestWithParam<StretchCase> {};

// Long files are converted in stretches side by side; the joins must not be
// heard: the result matches a single pass to within one step, frame for frame.
TEST_P(Stretches, MatchASinglePass) {
  const StretchCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("long.wav");
  std::vector<float> sound = Tone(997, 1.5, c.rate, c.channels, 0.4);
  const std::vector<float> other = Tone(3001, 1.5, c.rate, c.channels, 0.3);
  // Adds the second tone to one frame in seven. That breaks up the smooth sine and makes a join
  // that is off by a frame stand out. Dividing by the channel count treats the samples of a frame
  // alike, and the amplitudes, 0.4 and 0.3, add up to less than full scale.
  for (size_t i = 0; i < sound.size(); ++i)
    sound[i] += other[i] * static_cast<float>((i / c.channels) % 7 == 0);
  WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, c.rate, c.channels, sound);
  mixcore::WaveLoader::Options single;
  // With one worker the load is a single pass, and its result is the reference for the split one.
  single.workers = 1;
  mixcore::WaveLoader::Options split;
  split.workers = c.workers;
  // Small enough that each file is really divided: even the shortest, 1.5 s at 8000 Hz, has 12000
  // frames.
  split.stretchFrames = 5000;
  mixcore::WaveData one;
  mixcore::WaveData many;
  std::string error;
  ASSERT_TRUE(
      mixcore::WaveLoader(c.sessionRate, c.sessionChannels, single).Load(path.c_str(), one, error))
      << error;
  ASSERT_TRUE(
      mixcore::WaveLoader(c.sessionRate, c.sessionChannels, split).Load(path.c_str(), many, error))
      << error;
  // This must be an assertion that stops the test, since the loop below indexes both results by
  // the length of one.
  ASSERT_EQ(many.frames, one.frames);
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < one.samples.size(); ++i) {
    const int d = std::abs(one.samples[i] - many.samples[i]);
    if (d > worst) {
      worst = d;
      // Turns the sample index into a frame number, so that a failure shows where in the sound the
      // worst join lies: in stereo, sample 10001 belongs to frame 5000.
      at = i / c.sessionChannels;
    }
  }
  EXPECT_LE(worst, 1) << "at frame " << at;
}

// The pairs cover small and large rate changes in both directions, and one case at an unchanged
// rate, where the stretches only map six channels to two.
INSTANTIATE_TEST_SUITE_P(Loading, Stretches,
                         testing::Values(StretchCase{"Down48kTo44k", 48000, 2, 44100, 2, 4},
                                         StretchCase{"Up8kTo11k", 8000, 1, 11025, 1, 3},
                                         StretchCase{"Halve44kTo22k", 44100, 2, 22050, 1, 5},
                                         StretchCase{"Double22kTo44k", 22050, 1, 44100, 2, 8},
                                         StretchCase{"OddRate44056To44k", 44056, 1, 44100, 1, 2},
                                         StretchCase{"SameRateSixChannels", 44100, 6, 44100, 2, 7}),
                         [](const auto& each) { return each.param.name; });

TEST(Loading, StretchesOfAFileCutShortGiveWhatIsThere) {
  TempDir dir;
  const std::string path = dir.Path("cut.wav");
  WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, Tone(440, 1.0, 48000, 2, 0.5));
  auto bytes = ReadBytes(path);
  bytes.resize(bytes.size() * 6 / 10);  // the header still promises the whole second
  WriteBytes(path, bytes);
  mixcore::WaveLoader::Options single;
  single.workers = 1;
  mixcore::WaveLoader::Options split;
  // The header promises 48000 frames and about 28800 are there, so stretches planned from the
  // header can begin where no data is left. They must add nothing, neither silence nor a failure.
  split.workers = 6;
  split.stretchFrames = 4000;
  mixcore::WaveData one;
  mixcore::WaveData many;
  std::string error;
  ASSERT_TRUE(mixcore::WaveLoader(44100, 2, single).Load(path.c_str(), one, error)) << error;
  ASSERT_TRUE(mixcore::WaveLoader(44100, 2, split).Load(path.c_str(), many, error)) << error;
  // 60 % of a second is 26460 frames at 44100 Hz. The tolerance of 50 covers the header, whose
  // bytes were counted in the 60 %.
  EXPECT_NEAR(one.frames, 0.6 * 44100, 50);
  EXPECT_NEAR(many.frames, one.frames, 2);
}

// ---------------------------------------------------------------------------

// A float file may hold NaN and infinities. They load as silence and as full
// scale, with no undefined conversion (clang's float-cast-overflow check
// sees one at once), whether or not the rate is converted.
struct NonFiniteCase {
  const char* name;
  uint32_t sessionRate;
  uint16_t sessionChannels;
  int tolerance;  // the resampler's filter rings at the edges of each run
};
void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }

class NonFinite : public testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFinite, NanIsSilenceAndInfinityFullScale) {
  const NonFiniteCase& c = GetParam();
  constexpr int kRun = 2000;  // frames of each value in the file
  // Each value is written as its own run of 2000 frames, in the same order as expected below.
  // Finite values are scaled by 32768, so 0.25 becomes 8192; the infinities stop at the ends of
  // the 16-bit range, which reaches one step further down than up.
  const float values[] = {0.25f, std::nanf(""), INFINITY, -INFINITY, -0.25f};
  const int expected[] = {8192, 0, 32767, -32768, -8192};
  std::vector<float> samples;
  for (const float v : values) samples.insert(samples.end(), kRun, v);
  TempDir dir;
  WriteWave(dir.Path("odd.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, samples);
  mixcore::WaveData wave;
  std::string error;
  ASSERT_TRUE(mixcore::WaveLoader(c.sessionRate, c.sessionChannels)
                  .Load(dir.Path("odd.wav").c_str(), wave, error))
      << error;
  // Multiplying before dividing keeps the result whole: 2000 * 44100 / 22050 is 4000 frames a run,
  // and 2000 at the file's own rate.
  const size_t run = kRun * c.sessionRate / 22050;
  ASSERT_EQ(wave.frames, 5 * run);
  // For a run of 2000 frames this compares frames 500 to 1499, counted from the start of the run,
  // in each channel of the session.
  for (size_t k = 0; k < 5; ++k) {
    // The middle half of each run, away from the filter's reach.
    for (size_t f = k * run + run / 4; f < k * run + run * 3 / 4; ++f)
      for (int ch = 0; ch < c.sessionChannels; ++ch)
        ASSERT_NEAR(wave.samples[f * c.sessionChannels + ch], expected[k], c.tolerance)
            << "run " << k << ", frame " << f;
  }
}

// Without a rate change the conversion must be exact, hence a tolerance of 0. Only the resampled
// case is given two steps.
INSTANTIATE_TEST_SUITE_P(Loading, NonFinite,
                         testing::Values(NonFiniteCase{"SameRate", 22050, 1, 0},
                                         NonFiniteCase{"SameRateToStereo", 22050, 2, 0},
                                         NonFiniteCase{"Resampled", 44100, 2, 2}),
                         [](const auto& each) { return each.param.name; });

// ---------------------------------------------------------------------------

// A caller on another thread sees the bytes read grow to the file's size,
// and a cancel stops the load with an empty wave, on every path: read
// straight through, converted in one pass, converted in stretches.
struct ControlCase {
  const char* name;
  int rate;  // of the file, 10 s of stereo
  unsigned workers;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Control : public testing::TestWithParam<ControlCase> {};

TEST_P(Control, ShowsProgressAndCancels) {
  const ControlCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.Path("long.wav");
  WriteWave(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 2, Tone(440, 10, c.rate, 2, 0.5));
  // The size of the whole file, header included, is what the progress figures are compared with.
  const uint64_t size = ReadBytes(path).size();
  mixcore::WaveLoader::Options options;
  options.workers = c.workers;
  const mixcore::WaveLoader loader(44100, 2, options);
  mixcore::WaveData wave;
  std::string error;

  mixcore::LoadControl watched;
  // Given a LoadControl, Load returns a LoadResult, which tells a cancelled load from a failed
  // one.
  ASSERT_EQ(loader.Load(path.c_str(), wave, error, &watched), mixcore::LoadResult::Loaded) << error;
  EXPECT_EQ(watched.bytesTotal.load(), size);
  EXPECT_EQ(watched.bytesDone.load(), size);

  mixcore::LoadControl stopped;
  // Cancelling before the load starts makes the outcome certain, with no race between threads. The
  // wave still holds the sound from the load above, so the checks below also show that it is
  // emptied.
  stopped.cancel = true;
  EXPECT_EQ(loader.Load(path.c_str(), wave, error, &stopped), mixcore::LoadResult::Cancelled);
  EXPECT_EQ(error, "loading it was cancelled");
  EXPECT_EQ(wave.frames, 0u);
  EXPECT_TRUE(wave.samples.empty());
  // The header was read before the cancel was seen; no more.
  EXPECT_GT(stopped.bytesDone.load(), 0u);
  EXPECT_LT(stopped.bytesDone.load(), size);

  // Cancelled from another thread once the load is under way.
  mixcore::LoadControl midway;
  // Waits for the first bytes to be counted, so the cancel arrives after the load has begun. The
  // wait ends only if something is read, which holds here as the same file has just loaded.
  std::thread canceller([&] {
    while (midway.bytesDone.load() == 0) std::this_thread::yield();
    midway.cancel = true;
  });
  const mixcore::LoadResult result = loader.Load(path.c_str(), wave, error, &midway);
  // Joins before any check is made: an assertion that left the test with the thread still joinable
  // would end the whole program, and the thread refers to midway on this stack.
  canceller.join();
  // The load may finish before the cancel is noticed, so both Loaded and Cancelled are right. Only
  // a failure is wrong, and the wave must be empty only after a cancel.
  EXPECT_NE(result, mixcore::LoadResult::Failed) << error;
  if (result == mixcore::LoadResult::Cancelled) {
    EXPECT_TRUE(wave.samples.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Loading, Control,
                         testing::Values(ControlCase{"SameFormat", 44100, 1},
                                         ControlCase{"Resampled", 48000, 1},
                                         ControlCase{"InStretches", 48000, 4}),
                         [](const auto& each) { return each.param.name; });

}  // namespace
}  // namespace mixertest
