#include "FileKinds.h"

#include <sndfile.h>

#include <string>

namespace mixcore {
namespace {

// Extensions that files of a kind commonly carry besides the decoder's own.
struct Alternates {
  const char* extension;
  const char* more;
};
constexpr Alternates kAlternates[] = {
    {"aiff", ";aif;aifc"}, {"au", ";snd"}, {"oga", ";ogg;opus"}, {"m1a", ";mp1;mp2;mp3"}};

std::vector<MixFileKind> ListKinds() {
  // The texts stay for the run: the vector holding them is never changed
  // after this.
  static std::vector<std::string> texts;
  std::vector<MixFileKind> kinds;
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  texts.reserve(static_cast<size_t>(count) * 2);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0) continue;
    if (info.name == nullptr || info.extension == nullptr) continue;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    // Raw data cannot be opened without being told its layout; Sound
    // Designer II keeps its layout in a resource fork that the loader,
    // reading the file's data alone, never sees.
    if (major == SF_FORMAT_RAW || major == SF_FORMAT_SD2) continue;
    std::string extensions = info.extension;
    for (const Alternates& a : kAlternates)
      if (extensions == a.extension) extensions += a.more;
    texts.push_back(info.name);
    texts.push_back(std::move(extensions));
  }
  for (size_t i = 0; i + 1 < texts.size(); i += 2)
    kinds.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  return kinds;
}

}  // namespace

const std::vector<MixFileKind>& ReadableFileKinds() {
  static const std::vector<MixFileKind> kinds = ListKinds();
  return kinds;
}

}  // namespace mixcore
