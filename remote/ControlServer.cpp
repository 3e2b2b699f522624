/*
 * Open takes the lock file and, if it gets it, Listen makes the socket; otherwise Run tries for
 * the lock about once a second and calls Listen later. Run is a single poll loop over the stop
 * event, the listening socket and the open connections. Accept fills the connection array, Read
 * collects a line and posts it, and from then on the descriptor belongs to whoever takes the
 * envelope from the pipe. Each connection ends in Answer, which also closes it, unless the thread
 * stops first or the peer is another user.
 */
#include "ControlServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CommandWords.h"
#include "ControlFolder.h"
#include "RemoteThread.h"

namespace {

// A command line is a few words.
constexpr size_t MaxLine = 64;
// How often an instance without the lock tries for it again.
constexpr int LockRetryMs = 1000;

// Deadlines travel in the envelope as plain integers; StillWaiting converts the present time the
// same way, so the two compare directly.
int64_t Ns(ControlServer::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

bool Address(const std::string& path, sockaddr_un* address, std::string* why) {
  *address = sockaddr_un{};
  address->sun_family = AF_UNIX;
  // The path needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107
  // characters fit and 108 do not.
  if (path.size() >= sizeof address->sun_path) {
    *why = path + " is too long for a socket";
    return false;
  }
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// One client whose line is not whole yet. `line` holds 65 bytes, 64 characters and the newline,
// and `length` says how many have come. Run copies these structs when it compacts its array, so
// the copy left behind must not close `fd`.
struct ControlServer::Connection {
  int fd = -1;
  Clock::time_point deadline;
  size_t length = 0;
  char line[MaxLine + 1];
};

std::unique_ptr<ControlServer> ControlServer::Open(std::string* why) {
  why->clear();
  const std::string folder = ControlFolder::Find(true, why);
  if (folder.empty()) return nullptr;
  sockaddr_un address;
  if (!Address(ControlFolder::SocketPath(folder), &address, why)) return nullptr;
  const std::string lockPath = ControlFolder::LockPath(folder);
  // O_CLOEXEC matters for the lock: flock belongs to the open file, so a child program that
  // inherited the descriptor would keep it locked after this instance ended.
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) {
    *why = "cannot open " + lockPath + ": " + std::strerror(errno);
    return nullptr;
  }
  // The server owns lockFd from here, so returning null below closes it and gives up the lock.
  // listenFd_ is still -1 then, which keeps the destructor from unlinking the path.
  std::unique_ptr<ControlServer> server(new ControlServer(-1, lockFd, folder));
  // Held by another instance: that one serves, and this one waits.
  if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0 && !server->Listen(why)) return nullptr;
  return server;
}

ControlServer::ControlServer(int listenFd, int lockFd, std::string folder)
    : listenFd_(listenFd),
      lockFd_(lockFd),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      folder_(std::move(folder)),
      path_(ControlFolder::SocketPath(folder_)),
      serving_(false) {}

ControlServer::~ControlServer() {
  // The write wakes Run from its poll. The join has to come before the closes below, because Run
  // uses these descriptors until it returns.
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  if (listenFd_ >= 0) {
    // Removed while the lock is still held: no newer instance can have put
    // its socket there.
    ::unlink(path_.c_str());
    ::close(listenFd_);
  }
  ::close(stopFd_);
  ::close(lockFd_);
}

// Call only with the lock held: it removes whatever socket is at the path. On failure listenFd_
// stays -1 and serving_ false.
bool ControlServer::Listen(std::string* why) {
  bool exists = false;
  if (!ControlFolder::Ours(path_, &exists, why)) return false;
  // With the lock held, whatever is there is left by an instance that ended
  // without removing it.
  if (exists) ::unlink(path_.c_str());
  sockaddr_un address;
  if (!Address(path_, &address, why)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, static_cast<int>(MaxConnections)) != 0) {
    *why = "cannot make the control socket " + path_ + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  listenFd_ = fd;
  serving_.store(true, std::memory_order_release);
  return true;
}

bool ControlServer::Start(CommandPipe& pipe) {
  return StartRemoteThread(thread_, [this, &pipe] { Run(&pipe); });
}

bool ControlServer::StillWaiting(int fd, int64_t deadlineNs) {
  if (Ns(Clock::now()) >= deadlineNs) return false;
  // A client that closed its end gave up; one that only stopped writing
  // still reads the answer.
  pollfd p = {fd, 0, 0};
  // No events are asked for, so poll reports only a hang-up or an error on the descriptor; 0 means
  // neither. The zero timeout keeps the UI thread from waiting here.
  return ::poll(&p, 1, 0) == 0;
}

// Ends the caller's use of `fd`: it is closed even when the send fails.
void ControlServer::Answer(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t n =
      ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  ::close(fd);
}

void ControlServer::Run(CommandPipe* pipe) {
  Connection connections[MaxConnections];
  size_t count = 0;
  Clock::time_point retryAt = Clock::now() + std::chrono::milliseconds(LockRetryMs);
  for (;;) {
    Clock::time_point wakeAt = listenFd_ < 0 ? retryAt : Clock::time_point::max();
    pollfd fds[MaxConnections + 2];
    fds[0] = {stopFd_, POLLIN, 0};
    // listenFd_ is -1 while another instance serves; poll skips negative descriptors and leaves
    // revents 0, so Accept is not called then.
    fds[1] = {listenFd_, POLLIN, 0};
    for (size_t i = 0; i < count; ++i) {
      fds[i + 2] = {connections[i].fd, POLLIN, 0};
      wakeAt = std::min(wakeAt, connections[i].deadline);
    }
    int timeoutMs = -1;
    if (wakeAt != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now()).count();
      // A deadline 1500 ms away gives a 1000 ms wait and another turn; one already past gives 0.
      // With neither a deadline nor a retry pending, -1 sleeps until a descriptor is ready.
      timeoutMs = static_cast<int>(std::clamp<int64_t>(left, 0, LockRetryMs));
    }
    // After EINTR the revents are still the zeros set above, so the turn goes on with nothing
    // ready and only checks the times.
    if (::poll(fds, count + 2, timeoutMs) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) break;
    const Clock::time_point now = Clock::now();

    // Readers first, then the late; served ones leave the array, which is
    // compacted in place.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      Connection& c = connections[i];
      // Slots 0 and 1 are the stop event and the listener, hence i + 2. Reading before the
      // deadline check lets a line that is already here be taken even if the thread woke late.
      bool done = fds[i + 2].revents != 0 && Read(c, pipe);
      if (!done && now >= c.deadline) {
        Answer(c.fd, "ignored no whole command line came in time");
        done = true;
      }
      // kept never exceeds i, so no unvisited entry is overwritten: with three connections and the
      // middle one done, entry 2 moves to 1 and count becomes 2.
      if (!done) connections[kept++] = c;
    }
    count = kept;
    // Comes after the compacting, so places just freed can be used. New connections are polled
    // from the next turn on.
    if (fds[1].revents != 0) Accept(connections, count, now);

    if (listenFd_ < 0 && now >= retryAt) {
      retryAt = now + std::chrono::milliseconds(LockRetryMs);
      if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        std::string why;
        if (Listen(&why))
          std::fprintf(
              stderr,
              "jingler: the instance that served --send has ended; this one serves it now\n");
        else
          std::fprintf(stderr,
                       "jingler: no control socket, --send will not reach this instance: %s\n",
                       why.c_str());
      }
    }
  }
  // These never sent a whole line. Posted ones have left the array and are not closed here.
  for (size_t i = 0; i < count; ++i) ::close(connections[i].fd);
}

void ControlServer::Accept(Connection* connections, size_t& count, Clock::time_point now) {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      // Nothing is said to another user's program.
      ::close(fd);
      continue;
    }
    // Past the cap a client is told at once rather than left in the listen
    // queue, where its wait would not count towards its deadline.
    if (count == MaxConnections) {
      Answer(fd, "refused too many connections at once");
      continue;
    }
    Connection& c = connections[count++];
    c.fd = fd;
    c.deadline = now + Deadline;
    c.length = 0;
  }
}

bool ControlServer::Read(Connection& c, CommandPipe* pipe) {
  // There is always room left: a buffer that fills up without a newline is answered below and does
  // not come back.
  const ssize_t n = ::recv(c.fd, c.line + c.length, sizeof c.line - c.length, 0);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  if (n <= 0) {
    // Gone, or closed its end before a whole line: nothing to carry out.
    Answer(c.fd, "ignored no command line came");
    return true;
  }
  c.length += static_cast<size_t>(n);
  const char* end = static_cast<const char*>(std::memchr(c.line, '\n', c.length));
  if (end == nullptr) {
    // 65 bytes without a newline mean more than 64 characters; fewer may still be completed by a
    // later read.
    if (c.length < sizeof c.line) return false;
    Answer(c.fd, "ignored the command line is too long");
    return true;
  }
  CommandEnvelope envelope;
  envelope.From = CommandEnvelope::Control;
  std::string why;
  if (!ParseCommandLine(std::string(c.line, static_cast<size_t>(end - c.line)), &envelope.Command,
                        &why)) {
    Answer(c.fd, "ignored " + why);
    return true;
  }
  envelope.ReplyFd = c.fd;
  envelope.DeadlineNs = Ns(c.deadline);
  // If Post fails, the descriptor is still this thread's to answer and close. Either way the
  // connection leaves Run's array.
  if (!pipe->Post(envelope)) Answer(c.fd, "refused Jingler is too busy to take it now");
  return true;
}
