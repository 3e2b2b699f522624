// The control socket that `jingler --send` talks to: a Unix-domain stream
// socket at ControlFolder's path, served on its own thread. A connection
// carries one command line and gets one answer line:
//
//   "ok"                  carried out
//   "refused REASON"      refused where the key or click would be
//   "ignored REASON"      no command
//
// The thread checks the peer's user (SO_PEERCRED), reads and checks the
// line and posts the command to the UI thread with the connection, which
// the UI thread answers and closes (Answer). It never calls the mixer or
// touches a window.
//
// One instance serves at a time: the one holding the lock file. A socket
// left by an instance that was killed is found stale (its lock is free)
// and replaced.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "CommandPipe.h"

class ControlServer {
 public:
  // Makes the folder and the socket. Null when there is no socket for this
  // instance: `*why` empty when another instance serves it (commands go to
  // that one), else one line saying what was refused or failed.
  static std::unique_ptr<ControlServer> Open(std::string* why);
  ~ControlServer();  // stops the thread and removes the socket
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  void Start(CommandPipe& pipe);
  const std::string& Path() const { return path_; }

  // Writes `line` and a newline to the connection `fd` and closes it. Any
  // thread; never blocks (the client waits for exactly this line, and the
  // socket's buffer holds far more).
  static void Answer(int fd, const std::string& line);

 private:
  ControlServer(int listenFd, int lockFd, std::string path);
  void Run(CommandPipe* pipe);
  void Serve(int connection, CommandPipe* pipe);

  int listenFd_;
  int lockFd_;
  int stopFd_;
  std::string path_;
  std::thread thread_;
};
