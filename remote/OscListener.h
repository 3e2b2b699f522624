// Receives OSC over UDP on its own thread. It reads each packet, checks it
// against the address space, posts the commands to the UI thread and counts
// what it ignores; it never calls the mixer or touches a window. Ignored
// packets are reported on stderr in one line, at most once a minute.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CommandPipe.h"
#include "OscCodec.h"
#include "OscPeer.h"

class OscListener {
 public:
  // Binds UDP `port` on the numeric IPv4 or IPv6 `address`. Null, with a
  // one-line reason, when the address is no such address or the port is in
  // use. No thread runs yet.
  static std::unique_ptr<OscListener> Open(const std::string& address, uint16_t port,
                                           std::string* why);
  ~OscListener();  // stops the thread
  OscListener(const OscListener&) = delete;
  OscListener& operator=(const OscListener&) = delete;

  // Whether `address` reaches this machine only (127.0.0.0/8 or ::1).
  static bool IsLoopback(const std::string& address);

  // Starts the thread, which posts to `pipe` until destruction. False when
  // the system gives no thread: nothing is received then.
  bool Start(CommandPipe& pipe);

  // Sends one datagram from the listening port, so that the answer comes
  // from where the question went. Any thread; never blocks (a datagram the
  // socket cannot take now is dropped, as UDP may anyway).
  void Send(const OscPeer& to, const std::vector<uint8_t>& bytes) const;

  // The port bound (the one asked for, or the one chosen for port 0).
  uint16_t Port() const { return port_; }

  // Packets ignored since the start, by kind; and commands dropped, past
  // the rate limit or because the UI thread was too far behind.
  uint64_t Ignored(OscIgnored why) const { return counts_[static_cast<int>(why)].load(); }
  uint64_t Dropped() const { return counts_[OverLimit].load() + counts_[Behind].load(); }

  // Commands taken per second from each sender (address and port) past a
  // short burst. An operator or a controller sends a few a second; more is
  // a flood, and every command costs the UI thread work (an answer to
  // /jingler/state is nine datagrams, hence its lower limit). Counted per
  // sender, a flood from one leaves the others theirs.
  static constexpr double ActionsPerSecond = 200;
  static constexpr double AnswersPerSecond = 50;

 private:
  OscListener(int fd, uint16_t port);
  void Run(CommandPipe* pipe);
  void ReportIgnored();

  int fd_;
  int stopFd_;
  uint16_t port_;
  std::thread thread_;
  // OscIgnored's kinds, then the two reasons for dropping a command.
  static constexpr int OverLimit = OscIgnoredKinds;
  static constexpr int Behind = OscIgnoredKinds + 1;
  static constexpr int CountKinds = OscIgnoredKinds + 2;
  std::atomic<uint64_t> counts_[CountKinds]{};
  uint64_t reported_[CountKinds]{};  // listener thread only
};
