// `--send` through a real control socket in a scratch runtime folder: the
// exit codes, one instance serving at a time, a stale socket replaced, and
// folders or sockets that are not this user's refused.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

#include "CommandDispatcher.h"
#include "ControlClient.h"
#include "ControlServer.h"
#include "FakeWindow.h"
#include "RemoteHub.h"

namespace {

class ControlSocket : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/jingler-control-XXXXXX";
    runtime_ = ::mkdtemp(name);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(runtime_); }

  // Runs `--send words` while this thread plays the UI thread's part.
  int Send(std::vector<std::string> words, ControlServer* server, FakeWindow& window) {
    auto code = std::async(std::launch::async, [words] { return SendControlCommand(words); });
    if (server != nullptr) {
      RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
      pollfd fd = {pipe_.ReadFd(), POLLIN, 0};
      if (::poll(&fd, 1, 5000) == 1) hub.HandlePending(window, RemoteHub::Clock::now());
    }
    return code.get();
  }

  std::string runtime_;
  CommandPipe pipe_;
};

TEST_F(ControlSocket, CarriesOutRefusesAndTellsOfNoInstance) {
  FakeWindow window;
  EXPECT_EQ(Send({"play", "3"}, nullptr, window), 1);  // no folder yet
  std::string why;
  std::unique_ptr<ControlServer> server = ControlServer::Open(&why);
  ASSERT_TRUE(server) << why;
  struct stat st;
  ASSERT_EQ(::stat((runtime_ + "/jingler").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  server->Start(pipe_);

  EXPECT_EQ(Send({"play", "3"}, server.get(), window), 0);
  EXPECT_EQ(Send({"loop", "2", "on"}, server.get(), window), 0);
  window.locked = true;
  EXPECT_EQ(Send({"loop", "2", "off"}, server.get(), window), 3);
  EXPECT_EQ(Send({"quiet"}, server.get(), window), 0);
  EXPECT_EQ(Send({"play", "9"}, nullptr, window), 2);  // refused before sending
  EXPECT_EQ(window.calls, (std::vector<std::string>{"press 2", "loop 1 on", "quiet"}));

  const std::string path = server->Path();
  server.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);
}

TEST_F(ControlSocket, OneInstanceServesAndAStaleSocketIsReplaced) {
  std::string why;
  std::unique_ptr<ControlServer> first = ControlServer::Open(&why);
  ASSERT_TRUE(first) << why;
  EXPECT_TRUE(first->Serving());
  // Another instance serves: this one waits for the lock, with nothing to
  // report.
  EXPECT_FALSE(ControlServer::Open(&why)->Serving());
  EXPECT_EQ(why, "");
  const std::string path = first->Path();
  first.reset();

  // What a killed instance leaves: the socket file, with nobody listening.
  const int dead = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(dead, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(dead);
  FakeWindow window;
  EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);

  std::unique_ptr<ControlServer> next = ControlServer::Open(&why);
  ASSERT_TRUE(next) << why;
  next->Start(pipe_);
  EXPECT_EQ(Send({"quiet"}, next.get(), window), 0);
}

// Any bit for the group or others refuses the folder, and the refusal names
// the mode it found.
TEST_F(ControlSocket, RefusesAFolderOthersMayEnter) {
  const std::string folder = runtime_ + "/jingler";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const mode_t mode : {0755, 0750, 0770, 0777, 0701}) {
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
    SCOPED_TRACE(octal);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    std::string why;
    EXPECT_FALSE(ControlServer::Open(&why));
    EXPECT_NE(why.find(std::string("mode ") + octal + ","), std::string::npos) << why;
    FakeWindow window;
    EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);
  }
}

// Needs root, to give the folder or the socket to another user.
TEST_F(ControlSocket, RefusesAFolderOrSocketOfAnotherUser) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to chown";
  const std::string folder = runtime_ + "/jingler";
  std::string why;
  {
    std::unique_ptr<ControlServer> server = ControlServer::Open(&why);
    ASSERT_TRUE(server) << why;
    ASSERT_EQ(::chown(server->Path().c_str(), 65534, 65534), 0);
    FakeWindow window;
    EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);  // the socket is not ours
  }
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(ControlServer::Open(&why));
  EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
  FakeWindow window;
  EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);
}

// Another user's program that reaches the socket: root here opens the way to
// it, and a child that is uid 65534 when it connects sends a command. It
// gets no answer, and the window is never asked.
TEST_F(ControlSocket, IgnoresACommandFromAnotherUid) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  std::string why;
  std::unique_ptr<ControlServer> server = ControlServer::Open(&why);
  ASSERT_TRUE(server) << why;
  server->Start(pipe_);
  ASSERT_EQ(::chmod((runtime_ + "/jingler").c_str(), 0711), 0);
  ASSERT_EQ(::chmod(server->Path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(runtime_.c_str(), 0711), 0);

  // What the child heard, through a pipe: its answer line, or what it
  // could not do ("no uid", "no socket").
  int heard[2];
  ASSERT_EQ(::pipe(heard), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(heard[0]);
    auto tell = [&](const char* text, ssize_t size) {
      [[maybe_unused]] const ssize_t n = ::write(heard[1], text, static_cast<size_t>(size));
      ::_exit(0);
    };
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) tell("no uid", 6);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, server->Path().c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      tell("no socket", 9);
    [[maybe_unused]] const ssize_t sent = ::send(fd, "quiet\n", 6, MSG_NOSIGNAL);
    char answer[64];
    pollfd wait = {fd, POLLIN, 0};
    const ssize_t n = ::poll(&wait, 1, 5000) == 1 ? ::recv(fd, answer, sizeof answer, 0) : 0;
    tell(answer, n > 0 ? n : 0);
  }
  ::close(heard[1]);

  // The UI thread's part, for as long as the child waits: a command that
  // got through would be carried out and answered here.
  FakeWindow window;
  RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
  std::string answer;
  for (;;) {
    pollfd fds[2] = {{pipe_.ReadFd(), POLLIN, 0}, {heard[0], POLLIN, 0}};
    ASSERT_GT(::poll(fds, 2, 10000), 0) << "the child neither answered nor ended";
    if (fds[0].revents != 0) hub.HandlePending(window, RemoteHub::Clock::now());
    if (fds[1].revents != 0) {
      char text[64];
      ssize_t n;
      while ((n = ::read(heard[0], text, sizeof text)) > 0)
        answer.append(text, static_cast<size_t>(n));
      break;
    }
  }
  ::close(heard[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_NE(answer, "no socket");
  ASSERT_NE(answer, "no uid");
  EXPECT_EQ(answer, "") << "another user's command was answered";
  EXPECT_EQ(window.calls, std::vector<std::string>{});
}

}  // namespace
