// libmpg123's notes on a damaged MP3 reach stderr until the program holds
// the libraries' chatter back, and not after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LibraryChatter.h"

namespace {

// An MP3 of a second of tone with every third byte past its first frames
// flipped: the decoder loses the frames and resyncs, telling of it.
std::string DamagedMp3(const std::string& folder) {
  const std::string path = folder + "/damaged.mp3";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return {};
  std::vector<float> tone(44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.06f);
  sf_write_float(file, tone.data(), static_cast<sf_count_t>(tone.size()));
  sf_close(file);
  std::fstream bytes(path, std::ios::in | std::ios::out | std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
  for (size_t i = 600; i < all.size(); i += 3) all[i] = static_cast<char>(all[i] ^ 0x5a);
  bytes.seekp(0);
  bytes.write(all.data(), static_cast<std::streamsize>(all.size()));
  return path;
}

// What reading `path` whole printed on stderr.
std::string StderrOfReading(const std::string& path, const std::string& folder) {
  const std::string log = folder + "/stderr.txt";
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int to = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(to, 2);
  ::close(to);
  SF_INFO info{};
  if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
    std::vector<float> block(4096);
    while (sf_read_float(file, block.data(), static_cast<sf_count_t>(block.size())) > 0) {
    }
    sf_close(file);
  }
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LibraryChatter, HoldsLibmpg123sNotesBack) {
  char name[] = "/tmp/jingler-chatter-XXXXXX";
  const std::string folder = ::mkdtemp(name);
  const std::string path = DamagedMp3(folder);
  if (path.empty()) GTEST_SKIP() << "this libsndfile writes no MP3";
  ::unsetenv("JINGLER_DEBUG");
  EXPECT_NE(StderrOfReading(path, folder), "") << "the damaged file makes libmpg123 talk";
  QuietLibraryChatter();
  EXPECT_EQ(StderrOfReading(path, folder), "");
  std::remove((folder + "/stderr.txt").c_str());
  std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

}  // namespace
