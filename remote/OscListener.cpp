/*
 * Open binds a UDP socket and Start runs a thread that polls it together with a stop event. Each
 * packet is parsed, held against its sender's rate limit and posted to the pipe along with the
 * sender's address, which Send can later answer over the same socket. What is dropped on the way
 * is only counted, and Run sums it up on stderr at most once a minute.
 */
#include "OscListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "RemoteThread.h"
#include "SenderLimits.h"

namespace {

// Packets read per wake-up before the thread looks at the clock again.
constexpr int PacketsPerWake = 64;
constexpr auto ReportEvery = std::chrono::minutes(1);

using Clock = std::chrono::steady_clock;

// The kinds continue the OscIgnored values: 0 to 5 are parse results, 6 is the rate limit, and
// what follows is a full pipe.
const char* CountName(int kind) {
  if (kind < OscIgnoredKinds) return OscIgnoredName(static_cast<OscIgnored>(kind));
  return kind == OscIgnoredKinds ? "past the rate limit" : "dropped while the window was busy";
}

// inet_pton reads numeric addresses only, so no name is ever looked up. `size` becomes that of the
// family found, as bind expects.
bool ParseAddress(const std::string& text, uint16_t port, sockaddr_storage* out, socklen_t* size) {
  std::memset(out, 0, sizeof *out);
  auto* v4 = reinterpret_cast<sockaddr_in*>(out);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    *size = sizeof *v4;
    return true;
  }
  auto* v6 = reinterpret_cast<sockaddr_in6*>(out);
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    *size = sizeof *v6;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<OscListener> OscListener::Open(const std::string& address, uint16_t port,
                                               std::string* why) {
  sockaddr_storage where;
  socklen_t size = 0;
  if (!ParseAddress(address, port, &where, &size)) {
    *why = "--osc-address '" + address + "' is not a numeric IPv4 or IPv6 address";
    return nullptr;
  }
  const int fd = ::socket(where.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *why = std::string("cannot open a UDP socket: ") + std::strerror(errno);
    return nullptr;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&where), size) != 0) {
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    const std::string at = "OSC port " + std::to_string(port) + " on " + address;
    *why = error == EADDRINUSE ? at + " is already in use"
                               : "cannot listen on " + at + ": " + std::strerror(error);
    return nullptr;
  }
  // Reads back the port really bound, since port 0 lets the system choose one.
  socklen_t boundSize = sizeof where;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &boundSize);
  const uint16_t bound = where.ss_family == AF_INET
                             ? ntohs(reinterpret_cast<sockaddr_in*>(&where)->sin_port)
                             : ntohs(reinterpret_cast<sockaddr_in6*>(&where)->sin6_port);
  return std::unique_ptr<OscListener>(new OscListener(fd, bound));
}

bool OscListener::IsLoopback(const std::string& address) {
  in_addr v4;
  // The whole 127 block is loopback, not just its first address, so only the top byte is compared.
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6;
  // In IPv6 only ::1 counts. Text that is no numeric address gives false, like an address open to
  // the network.
  return ::inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

OscListener::OscListener(int fd, uint16_t port)
    : fd_(fd), stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), port_(port) {}

OscListener::~OscListener() {
  // Run is woken and joined before its descriptors are closed. The thread is not joinable if none
  // was started.
  if (thread_.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd_, &one, sizeof one);
    thread_.join();
  }
  ::close(stopFd_);
  ::close(fd_);
}

bool OscListener::Start(CommandPipe& pipe) {
  return StartRemoteThread(thread_, [this, &pipe] { Run(&pipe); });
}

void OscListener::Send(const OscPeer& to, const std::vector<uint8_t>& bytes) const {
  // Size 0 means that there is no address to answer. The result of the send is not looked at: an
  // answer that does not fit the socket's buffer now is lost, and the caller is not held up.
  if (to.Size == 0) return;
  ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(to.Bytes.data()), to.Size);
}

void OscListener::Run(CommandPipe* pipe) {
  // Two separate limits, so that a controller asking for the state often does not use up its
  // allowance for play or quiet.
  SenderLimits actions(ActionsPerSecond, ActionsPerSecond / 4);
  SenderLimits answers(AnswersPerSecond, AnswersPerSecond / 4);
  // The first ignored packet is reported at once, later ones a minute after
  // the report before.
  Clock::time_point lastReport = Clock::now() - ReportEvery;
  uint8_t packet[MaxOscPacket + 1];
  for (;;) {
    const auto next = lastReport + ReportEvery;
    int timeout = -1;
    uint64_t ignored = 0;
    // Counts only grow; the difference to reported_ is what has not been told yet. At 0 the poll
    // below has no timeout and the thread sleeps until a packet or the stop comes.
    for (int k = 0; k < CountKinds; ++k) ignored += counts_[k].load() - reported_[k];
    if (ignored > 0) {
      const auto now = Clock::now();
      if (now >= next) {
        ReportIgnored();
        lastReport = now;
        continue;
      }
      // Rounded up, so that poll does not wake a fraction of a millisecond before `next` and spin.
      timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    // Also the way round after EINTR, when revents is still 0.
    if ((fds[0].revents & POLLIN) == 0) continue;

    // Stops after 64 packets even if more wait, so a steady stream cannot hold off the stop event
    // or the report; poll then returns at once for the rest.
    for (int k = 0; k < PacketsPerWake; ++k) {
      CommandEnvelope envelope;
      socklen_t peerSize = sizeof envelope.Peer.Bytes;
      // MSG_TRUNC: the packet's whole length comes back, so that an
      // oversized one is told from one that just fits.
      const ssize_t n = ::recvfrom(fd_, packet, sizeof packet, MSG_DONTWAIT | MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(envelope.Peer.Bytes.data()),
                                   &peerSize);
      // Usually the queue is empty; the socket does not block.
      if (n < 0) break;
      envelope.Peer.Size = peerSize;
      // n may be larger than the buffer; ParseOscPacket turns such a length away before it reads
      // the bytes. An empty datagram gives n = 0 and counts as malformed.
      const OscIgnored why = ParseOscPacket(packet, static_cast<size_t>(n), &envelope.Command);
      if (why != OscIgnored::None) {
        ++counts_[static_cast<int>(why)];
        continue;
      }
      const CommandKind kind = envelope.Command.Kind;
      SenderLimits& limit = kind == CommandKind::State || kind == CommandKind::Subscribe ? answers
                                                                                         : actions;
      // Only well-formed commands reach the limit, so malformed packets use up no allowance. One
      // that the pipe then refuses has already been charged.
      if (!limit.Take(envelope.Peer, Clock::now())) {
        ++counts_[OverLimit];
      } else if (!pipe->Post(envelope)) {
        ++counts_[Behind];
      }
    }
  }
}

void OscListener::ReportIgnored() {
  std::string line;
  uint64_t total = 0;
  for (int k = 0; k < CountKinds; ++k) {
    // Read once and used for both the difference and reported_, so a count added meanwhile goes
    // into the next report. Three malformed and two over the limit give "3 malformed, 2 past the
    // rate limit" and a total of 5.
    const uint64_t now = counts_[k].load();
    const uint64_t count = now - reported_[k];
    reported_[k] = now;
    if (count == 0) continue;
    total += count;
    line += (line.empty() ? "" : ", ") + std::to_string(count) + " " + CountName(k);
  }
  std::fprintf(stderr, "jingler: ignored %llu OSC packets since the last report (%s)\n",
               static_cast<unsigned long long>(total), line.c_str());
}
