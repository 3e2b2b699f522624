/*
 * Checks the words, finds the socket, connects and makes sure that the peer runs as the same user,
 * then sends one line and waits for one line back. Each step that fails ends the call through
 * Fail, whose return value is the exit code. The answer's first word picks the code after that.
 */
#include "ControlClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "CommandWords.h"
#include "ControlFolder.h"
#include "ControlServer.h"

namespace {

// The instance carries a command out only within ControlServer::Deadline
// of taking the connection; waiting longer than that, by a margin for the
// answer's way back, makes "did not answer" mean "not carried out".
constexpr auto AnswerTimeout = ControlServer::Deadline + std::chrono::seconds(3);

int Fail(int code, const std::string& why) {
  std::fprintf(stderr, "jingler: %s\n", why.c_str());
  return code;
}

}  // namespace

int SendControlCommand(const std::vector<std::string>& words) {
  RemoteCommand command;
  std::string why;
  // Parsed before the folder is looked at, so wrong words give 2 whether or not an instance runs.
  if (!ParseCommandWords(words, &command, &why)) return Fail(2, "--send: " + why);

  const std::string folder = ControlFolder::Find(false, &why);
  if (folder.empty()) return Fail(1, why);
  const std::string path = ControlFolder::SocketPath(folder);
  bool exists = false;
  if (!ControlFolder::Ours(path, &exists, &why)) return Fail(1, "not sending: " + why);
  if (!exists) return Fail(1, "no Jingler is running (no " + path + ")");

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return Fail(1, path + " is too long for a socket");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(1, std::string("socket: ") + std::strerror(errno));
  // Taken once, before connecting: the 5 s (2 s Deadline plus 3 s) cover the whole exchange and do
  // not start anew with each piece received.
  const auto giveUpAt = std::chrono::steady_clock::now() + AnswerTimeout;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Kept because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return Fail(1, error == ECONNREFUSED
                       ? "no Jingler is running (" + path + " is left from one that ended)"
                       : "cannot reach " + path + ": " + std::strerror(error));
  }
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    ::close(fd);
    return Fail(1, "not sending: " + path + " is served by another user (uid " +
                       std::to_string(peer.uid) + ")");
  }

  // Rebuilt from the parsed command, not joined from the words; the newline is what the server's
  // Read looks for.
  const std::string line = CommandLineOf(command) + "\n";
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
    ::close(fd);
    return Fail(
        1, std::string("the running Jingler did not take the command: ") + std::strerror(errno));
  }
  std::string answer;
  char buffer[256];
  // A stream may deliver the answer in pieces, so they are gathered up to the newline; 1024 bytes
  // without one end the wait.
  while (answer.find('\n') == std::string::npos && answer.size() < 1024) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(giveUpAt - std::chrono::steady_clock::now());
    pollfd p = {fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  const size_t end = answer.find('\n');
  if (end == std::string::npos) return Fail(1, "the running Jingler did not answer");
  answer.resize(end);
  if (answer == "ok") return 0;
  // "refused " and "ignored " are 8 characters long, so substr(8) leaves just the reason.
  if (answer.rfind("refused ", 0) == 0) return Fail(3, "refused: " + answer.substr(8));
  if (answer.rfind("ignored ", 0) == 0) return Fail(2, "--send: " + answer.substr(8));
  return Fail(1, "the running Jingler answered '" + answer + "'");
}
