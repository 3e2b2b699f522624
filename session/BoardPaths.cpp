#include "BoardPaths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

// The path with its existing part's symlinks resolved; the path as given
// (made absolute) when even that fails.
fs::path RealPath(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return fs::absolute(path, ec).lexically_normal();
  return real;
}

}  // namespace

std::string BoardFolder(const std::string& boardPath) {
  std::string folder = RealPath(boardPath).parent_path().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

BoardWaveRef StoreWavePath(const std::string& wavePath, const std::string& boardFolder) {
  BoardWaveRef ref;
  if (wavePath.empty()) return ref;
  std::error_code ec;
  ref.Absolute = fs::absolute(wavePath, ec).lexically_normal().string();
  // Real places are compared, whatever links the path goes through. For the folder /show,
  // /show/waves/a.wav gives waves/a.wav, while /other/a.wav gives ../other/a.wav and is kept as
  // absolute only.
  const fs::path relative = RealPath(wavePath).lexically_relative(boardFolder);
  // Inside the tree: no step up out of the folder.
  if (!relative.empty() && *relative.begin() != ".." && relative.is_relative()) {
    ref.Relative = relative.string();
  }
  return ref;
}

std::string ResolveWavePath(const BoardWaveRef& wave, const std::string& boardFolder) {
  if (!wave.Relative.empty()) {
    const fs::path candidate = (fs::path(boardFolder) / wave.Relative).lexically_normal();
    if (IsFile(candidate) || wave.Absolute.empty() || !IsFile(wave.Absolute))
      return candidate.string();
  }
  return fs::path(wave.Absolute).lexically_normal().string();
}

bool SameFile(const std::string& wavePath, const std::string& boardPath) {
  std::error_code ec;
  // Compares the files themselves and not their names, so a link to the board matches too. A path
  // that does not exist gives false.
  return fs::equivalent(wavePath, boardPath, ec);
}
