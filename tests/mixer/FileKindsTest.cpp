// The kinds of sound file the mixer says it reads: each one it lists opens.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <set>
#include <string>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

// A short mono file of the major format `major` at 11025 Hz, in the first
// encoding this build of the decoder can write for it; "" when it can write
// none (an encoder that is not installed, say).
std::string WriteShortFile(const TempDir& dir, int major, const std::string& name) {
  static const int encodings[] = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8,         SF_FORMAT_PCM_U8,
                                  SF_FORMAT_VORBIS, SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_DWVW_16,
                                  SF_FORMAT_FLOAT,  SF_FORMAT_ALAW,           SF_FORMAT_DPCM_16};
  for (int encoding : encodings) {
    SF_INFO info{};
    info.samplerate = 11025;
    info.channels = 1;
    info.format = major | encoding;
    if (!sf_format_check(&info)) continue;
    const std::string path = dir.Path(name);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) continue;
    std::vector<short> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<short>((i % 50) * 400 - 10000);
    const bool written =
        sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size())) ==
        static_cast<sf_count_t>(samples.size());
    sf_close(file);
    if (written) return path;
  }
  return "";
}

TEST(ReadableFileKinds, EveryKindListedOpens) {
  size_t count = 0;
  const MixFileKind* kinds = MixReadableFileKinds(&count);
  ASSERT_GT(count, 0u);
  std::set<std::string> extensions;
  for (size_t i = 0; i < count; ++i) {
    ASSERT_NE(kinds[i].Name, nullptr);
    ASSERT_NE(kinds[i].Extensions, nullptr);
    EXPECT_STRNE(kinds[i].Name, "");
    const std::string all = kinds[i].Extensions;
    extensions.insert(all.substr(0, all.find(';')));
  }
  EXPECT_TRUE(extensions.count("wav") && extensions.count("flac") && extensions.count("aiff"));
  EXPECT_FALSE(extensions.count("raw")) << "raw data cannot be opened without its layout";
  EXPECT_FALSE(extensions.count("sd2")) << "its layout lies outside the file's data";

  // Each listed kind, written under its decoder format code, must open.
  int majors = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majors, sizeof majors);
  OfflineMixer mixer(11, 1);
  TempDir dir;
  int opened = 0;
  for (size_t k = 0; k < count; ++k) {
    for (int i = 0; i < majors; ++i) {
      SF_FORMAT_INFO info{};
      info.format = i;
      ASSERT_EQ(sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info), 0);
      if (std::string(info.name) != kinds[k].Name) continue;
      const std::string path =
          WriteShortFile(dir, info.format, "kind" + std::to_string(i) + "." + info.extension);
      if (path.empty()) continue;
      EXPECT_NE(MixOpenWave(mixer.Session(), path.c_str(), 0, OpenFromFile), 0u)
          << info.name << ": " << MixLastOpenError();
      ++opened;
    }
  }
  EXPECT_GE(opened, 10) << "most kinds can be written here and so checked";
}

}  // namespace
}  // namespace mixertest
