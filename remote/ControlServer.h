// The control socket that `jingler --send` talks to: a Unix-domain stream
// socket at ControlFolder's path, served on its own thread. A connection
// carries one command line and gets one answer line:
//
//   "ok"                  carried out
//   "refused REASON"      refused where the key or click would be
//   "ignored REASON"      no command
//
// The thread serves up to MaxConnections at once without blocking on any:
// each has Deadline from its acceptance to send its line whole, and is
// answered "ignored" and closed when it has not. It checks the peer's user (SO_PEERCRED), reads and checks the line and
// posts the command to the UI thread with the connection and its deadline;
// the UI thread carries it out only while the deadline has not passed and
// the client still waits (StillWaiting), then answers and closes it
// (Answer). The client waits longer than Deadline, so a command it reports
// unanswered was never carried out. The thread never calls the mixer or
// touches a window.
//
// One instance serves at a time: the one holding the lock file. Another
// waits for the lock, trying again every second, and takes the socket
// over when the holder ends. A socket left by an instance that was killed
// is found stale (its lock is free) and replaced.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "CommandPipe.h"

class ControlServer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds Deadline{2000};
  static constexpr size_t MaxConnections = 16;

  // Makes the folder and, when this instance holds the lock, the socket;
  // else the server waits for the lock once started. Null, with one line in
  // `*why`, when the folder or the socket is refused or cannot be made.
  static std::unique_ptr<ControlServer> Open(std::string* why);
  ~ControlServer();  // stops the thread and removes the socket
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Starts the thread. False when the system gives no thread: nothing is
  // served then.
  bool Start(CommandPipe& pipe);
  const std::string& Path() const { return path_; }
  // Whether this instance holds the socket now. Any thread.
  bool Serving() const { return serving_.load(std::memory_order_acquire); }

  // Whether the client on `fd` still waits for its answer and may have its
  // command carried out: its deadline (steady clock, ns) has not passed and
  // it has not closed its end. UI thread.
  static bool StillWaiting(int fd, int64_t deadlineNs);

  // Writes `line` and a newline to the connection `fd` and closes it. Any
  // thread; never blocks (the client waits for exactly this line, and the
  // socket's buffer holds far more).
  static void Answer(int fd, const std::string& line);

 private:
  struct Connection;
  ControlServer(int listenFd, int lockFd, std::string folder);
  // With the lock taken: replaces what a dead holder left and listens.
  // False, with `*why`, when that fails.
  bool Listen(std::string* why);
  void Run(CommandPipe* pipe);
  void Accept(Connection* connections, size_t& count, Clock::time_point now);
  // Reads what `c` sent; true when the connection is done with (answered,
  // posted or closed).
  bool Read(Connection& c, CommandPipe* pipe);

  int listenFd_;  // -1 while another instance holds the lock
  int lockFd_;
  int stopFd_;
  std::string folder_;
  std::string path_;
  std::atomic<bool> serving_;
  std::thread thread_;
};
