/*
 * Reads a board file into a LoadedBoard and writes a Board so that the old file stays whole until
 * the new one is complete. Reading checks kind and size on the open descriptor, parses the text
 * and resolves the wave paths against the board's folder. Writing fills a temporary file beside
 * the target, syncs it and renames it into place. Both first clear away old temporaries, and both
 * report a failure as a clause for a message; an empty string from WriteBoardFile means success.
 */
#include "BoardFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "BoardPaths.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFailure(int err) {
  switch (err) {
    case ENOENT:
      return "the file does not exist";
    case EACCES:
    case EPERM:
      return "you may not read it";
    case EISDIR:
      return "it is a folder, not a board file";
    default:
      return std::string("it cannot be read (") + std::strerror(err) + ")";
  }
}

// The messages speak of the folder because the temporary file is created and renamed there, which
// takes rights on the folder rather than on the old file.
std::string WriteFailure(int err, const std::string& folder) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EACCES:
    case EPERM:
      return "you may not write in the folder " + folder;
    case ENOENT:
    case ENOTDIR:
      return "the folder " + folder + " no longer exists";
    case EROFS:
      return "the disk of the folder " + folder + " is read-only";
    case EISDIR:
      return "a folder of that name is in the way";
    default:
      return std::string("the system reported: ") + std::strerror(err);
  }
}

// Closes the descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The board file a write of `path` replaces: a symlink is written through
// to the file it names, as a rename would replace the link.
fs::path WrittenFile(const std::string& path) {
  std::error_code ec;
  // An absolute path has a parent folder even when `path` is a bare file name; the callers need
  // that folder.
  fs::path target = fs::absolute(path, ec);
  if (fs::is_symlink(target, ec)) {
    // The weak form also resolves a link whose target does not exist yet, so writing through it
    // creates the named file.
    const fs::path real = fs::weakly_canonical(target, ec);
    if (!ec) target = real;
  }
  return target;
}

// The part mkstemp fills in: six letters or digits.
bool TemporarySuffix(std::string_view rest) {
  return rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c));
         });
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path) {
  const fs::path target = WrittenFile(path);
  // For a.board the prefix is ".a.board.", so ".a.board.x7Kq2Z" matches: the pattern
  // WriteBoardFile gives to mkstemp. The two must change together.
  const std::string prefix = "." + target.filename().string() + ".";
  std::error_code ec;
  fs::directory_iterator it(target.parent_path(), ec);
  if (ec) return 0;
  // The age limit spares the temporary file of a write that is still under way in another process.
  const time_t before = ::time(nullptr) - StaleAfterSeconds;
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // The length is tested first, which keeps the substr below within the name.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
        !TemporarySuffix(std::string_view(name).substr(prefix.size())))
      continue;
    struct stat st {};
    // lstat judges a link itself, not what it points to. Only regular files of this user that are
    // old enough are removed.
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::getuid() || st.st_mtime > before)
      continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::optional<LoadedBoard> ReadBoardFile(const std::string& path, BoardError* error) {
  BoardError ignored;
  // From here on the code can write to `error` without testing for null.
  if (error == nullptr) error = &ignored;
  *error = {};
  RemoveStaleTemporaries(path);
  // Non-blocking, so that a pipe opens at once and is refused below.
  Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    error->Message = ReadFailure(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    error->Message = ReadFailure(errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    error->Message = "it is a folder, not a board file";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error->Message = "it is not an ordinary file (a pipe, a socket or a device)";
    return std::nullopt;
  }
  const std::string tooLarge = "it is larger than 1 MB, too large for a board file";
  // Refuses by the reported size before any buffer is made; the count after the loop catches a
  // file that grew since.
  if (static_cast<std::size_t>(st.st_size) > BoardMaxBytes) {
    error->Message = tooLarge;
    return std::nullopt;
  }
  // The size may change under us: read at most one byte more than allowed.
  std::string text;
  // The one extra byte tells a file of exactly BoardMaxBytes, which is accepted, from a longer
  // one.
  text.resize(BoardMaxBytes + 1);
  std::size_t got = 0;
  // A read may return less than asked, so only 0 bytes or a full buffer ends the loop.
  while (got < text.size()) {
    const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error->Message = ReadFailure(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > BoardMaxBytes) {
    error->Message = tooLarge;
    return std::nullopt;
  }
  text.resize(got);

  std::optional<StoredBoard> stored = ParseBoard(text, error);
  if (!stored) return std::nullopt;
  LoadedBoard board;
  // Taken from the descriptor that was read, so it describes that file even if another has since
  // been renamed over the path.
  board.Stamp = BoardStamp::OfOpenFile(file.fd, text);
  board.Setup = stored->Setup;
  board.Notes = std::move(stored->Notes);
  const std::string folder = BoardFolder(path);
  for (int i = 0; i < SlotCount; ++i) {
    if (stored->Waves[i].Empty()) continue;
    std::string& wave = board.Setup.Slots[i].WavePath;
    wave = ResolveWavePath(stored->Waves[i], folder);
    if (SameFile(wave, path))
      board.WaveProblems[i] = "its path names this board file, not a sound file";
  }
  return board;
}

// Reverses the path step of ReadBoardFile: each wave path leaves the copied setup and goes into
// Waves in the form StoreWavePath gives it for this folder. The caller's setup is not changed.
std::string BoardText(const std::string& path, const Board& setup) {
  StoredBoard stored;
  stored.Setup = setup;
  const std::string folder = BoardFolder(path);
  for (int i = 0; i < SlotCount; ++i) {
    stored.Waves[i] = StoreWavePath(setup.Slots[i].WavePath, folder);
    stored.Setup.Slots[i].WavePath.clear();
  }
  return FormatBoard(stored);
}

std::string WriteBoardFile(const std::string& path, const Board& setup, BoardStamp* written) {
  RemoveStaleTemporaries(path);
  const fs::path target = WrittenFile(path);
  const std::string folder = target.parent_path().string();
  const std::string text = BoardText(target.string(), setup);

  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  std::string temp =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp writes the chosen name back into `temp`, which the unlink and the rename below rely
  // on.
  Fd file{::mkstemp(temp.data())};
  if (file.fd < 0) return WriteFailure(errno, folder);
  // The error number is passed in, and so read, before unlink can overwrite errno.
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    return WriteFailure(err, folder);
  };
  // The new file gets the old one's permissions, else the usual ones.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(file.fd, mode);
  // A write may take only part of the text; `done` marks where the next one goes on.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(file.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the board's name on an
  // incomplete file.
  if (::fsync(file.fd) != 0) return fail(errno);
  const BoardStamp stamp = BoardStamp::OfOpenFile(file.fd, text);
  const int fd = file.fd;
  // Disowned before the close, so that the destructor does not close the same number a second
  // time. The close is done by hand because it can still report a failed write.
  file.fd = -1;
  if (::close(fd) != 0) return fail(errno);
  // Replaces the old board in one step: another program opening the path finds either the old text
  // or the new. Up to here a failure leaves the old file as it was.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder.
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // A failure here is not reported, as the new board is already in place.
  if (dir.fd >= 0) ::fsync(dir.fd);
  if (written != nullptr) *written = stamp;
  return {};
}
