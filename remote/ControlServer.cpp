/*
 * Holds the control socket and serves its connections one after another on a single thread. Open
 * takes the lock before it touches the socket file, Start launches Run, and Run passes each
 * accepted connection to Serve. A connection has one owner at a time: Serve until Post succeeds,
 * then whoever takes the envelope from the pipe, and Answer ends it by closing it. The destructor
 * stops the thread before it releases anything the thread uses.
 */
#include "ControlServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CommandWords.h"
#include "ControlFolder.h"

namespace {

// A command line is a few words; a client gets this long to send it.
constexpr size_t MaxLine = 64;
constexpr int LineTimeoutMs = 1000;

}  // namespace

std::unique_ptr<ControlServer> ControlServer::Open(std::string* why) {
  // Cleared first because the lock branch returns null without writing a reason, and an empty one
  // means another instance.
  why->clear();
  const std::string folder = ControlFolder::Find(true, why);
  if (folder.empty()) return nullptr;
  const std::string path = ControlFolder::SocketPath(folder);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    *why = path + " is too long for a socket";
    return nullptr;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const std::string lockPath = ControlFolder::LockPath(folder);
  // The lock belongs to the open descriptor, not to the file's existence: the kernel drops it when
  // the process ends, so a leftover lock file blocks nobody.
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    *why = "cannot open " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    // Another instance holds it and serves the socket.
    ::close(lockFd);
    return nullptr;
  }
  bool exists = false;
  if (!ControlFolder::Ours(path, &exists, why)) {
    ::close(lockFd);
    return nullptr;
  }
  // With the lock held, whatever is there is left by an instance that ended
  // without removing it.
  if (exists) ::unlink(path.c_str());

  // Non-blocking, since a client may go away between poll and accept4, which would otherwise wait
  // and miss a stop request.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    *why = "cannot make the control socket " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::close(lockFd);
    return nullptr;
  }
  return std::unique_ptr<ControlServer>(new ControlServer(fd, lockFd, path));
}

ControlServer::ControlServer(int listenFd, int lockFd, std::string path)
    : listenFd_(listenFd),
      lockFd_(lockFd),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      path_(std::move(path)) {}

ControlServer::~ControlServer() {
  if (thread_.joinable()) {
    // Makes stopFd_ readable, which wakes Run from its endless poll.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  // Removed while the lock is still held: no newer instance can have put
  // its socket there.
  ::unlink(path_.c_str());
  ::close(listenFd_);
  ::close(stopFd_);
  ::close(lockFd_);
}

void ControlServer::Start(CommandPipe& pipe) { thread_ = std::thread(&ControlServer::Run, this, &pipe); }

void ControlServer::Answer(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::close(fd);
}

void ControlServer::Run(CommandPipe* pipe) {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    // After EINTR both revents are still zero, so the loop simply polls again.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection >= 0) Serve(connection, pipe);
  }
}

void ControlServer::Serve(int connection, CommandPipe* pipe) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    // Nothing is said to another user's program.
    ::close(connection);
    return;
  }
  std::string line;
  // Room for MaxLine characters and the newline: with 64 bytes and no newline yet, one more read
  // is made; with 65 the loop gives up.
  char buffer[MaxLine + 1];
  while (line.find('\n') == std::string::npos && line.size() <= MaxLine) {
    pollfd fd = {connection, POLLIN, 0};
    if (::poll(&fd, 1, LineTimeoutMs) <= 0) break;
    const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  const size_t end = line.find('\n');
  if (end == std::string::npos) {
    Answer(connection, "ignored no command line came");
    return;
  }
  line.resize(end);
  CommandEnvelope envelope;
  envelope.From = CommandEnvelope::Control;
  std::string why;
  if (!ParseCommandLine(line, &envelope.Command, &why)) {
    Answer(connection, "ignored " + why);
    return;
  }
  // Once Post succeeds the connection may already be answered and closed on the UI thread, so it
  // must not be touched here again.
  envelope.ReplyFd = connection;
  if (!pipe->Post(envelope)) Answer(connection, "refused Jingler is too busy to take it now");
}
