#include "BoardStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

BoardStamp FromStat(const struct stat& st, std::string_view text) {
  BoardStamp stamp;
  stamp.Exists = true;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = static_cast<uint64_t>(st.st_size);
  stamp.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.Hash = std::hash<std::string_view>{}(text);
  return stamp;
}

}  // namespace

BoardStamp BoardStamp::OfOpenFile(int fd, std::string_view text) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  return FromStat(st, text);
}

BoardStamp BoardStamp::Of(const std::string& path, size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  struct stat st {};
  std::string text;
  bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  text.resize(maxBytes + 1);
  size_t got = 0;
  while (read && got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      read = n == 0;
      break;
    }
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!read) return {};
  text.resize(got);
  return FromStat(st, text);
}

bool BoardStamp::ChangedSince(const BoardStamp& then) const {
  if (!Exists) return false;
  if (!then.Exists) return true;
  if (Device == then.Device && Inode == then.Inode && Size == then.Size &&
      ModifiedNs == then.ModifiedNs)
    return false;
  return Size != then.Size || Hash != then.Hash;
}
