// `--send` through a real control socket in a scratch runtime folder: the
// exit codes, one instance serving at a time, a stale socket replaced, and
// folders or sockets that are not this user's refused.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

TEST_F(ControlSocket, RefusesAFolderOthersMayEnter) {
  const std::string folder = runtime_ + "/jingler";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::string why;
  EXPECT_FALSE(ControlServer::Open(&why));
  EXPECT_NE(why.find("mode 755"), std::string::npos) << why;
  FakeWindow window;
  EXPECT_EQ(Send({"quiet"}, nullptr, window), 1);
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

}  // namespace
