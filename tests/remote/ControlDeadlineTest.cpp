// The control socket under clients that hold it up or give up: idle and
// slow connections take nothing from `--send`, a line that does not come
// whole by its deadline is never carried out, a client that closed before
// its answer is never carried out, and an instance waiting for the lock
// takes the socket over when the holder ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ControlClient.h"
#include "ControlServer.h"
#include "FakeWindow.h"
#include "RemoteHub.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class ControlDeadline : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/jingler-deadline-XXXXXX";
    runtime_ = ::mkdtemp(name);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    StopUiThread();
    std::filesystem::remove_all(runtime_);
  }

  // Plays the UI thread's part, as the program's message loop does, until
  // StopUiThread; `window_` is read only after that.
  void StartUiThread() {
    ui_ = std::thread([this] {
      RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
      while (!stop_.load()) {
        pollfd fd = {pipe_.ReadFd(), POLLIN, 0};
        if (::poll(&fd, 1, 20) == 1) hub.HandlePending(window_, RemoteHub::Clock::now());
      }
    });
  }
  void StopUiThread() {
    stop_.store(true);
    if (ui_.joinable()) ui_.join();
  }

  // A raw connection to the socket, as a hand-written client makes.
  int Connect() {
    const std::string path = runtime_ + "/jingler/control";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << std::strerror(errno);
    return fd;
  }
  // The answer line the server gave on `fd`, waiting at most `seconds`.
  static std::string AnswerOn(int fd, int seconds) {
    std::string answer;
    char buffer[128];
    pollfd p = {fd, POLLIN, 0};
    while (answer.find('\n') == std::string::npos && ::poll(&p, 1, seconds * 1000) == 1) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
  }

  std::unique_ptr<ControlServer> Serve() {
    std::string why;
    std::unique_ptr<ControlServer> server = ControlServer::Open(&why);
    EXPECT_TRUE(server && server->Serving()) << why;
    if (server) {
      EXPECT_TRUE(server->Start(pipe_));
    }
    return server;
  }

  std::string runtime_;
  CommandPipe pipe_;
  FakeWindow window_;
  std::thread ui_;
  std::atomic<bool> stop_{false};
};

TEST_F(ControlDeadline, IdleAndSlowClientsHoldNothingUp) {
  std::unique_ptr<ControlServer> server = Serve();
  StartUiThread();
  std::vector<int> idle;
  for (int i = 0; i < 8; ++i) idle.push_back(Connect());
  // A slow writer: one byte of "play 2" every 0.4 s, so its line would be
  // whole only after its deadline.
  const int slow = Connect();
  std::atomic<bool> slowDone{false};
  std::thread writer([&] {
    for (char c : std::string("play 2\n")) {
      if (slowDone.load()) break;
      [[maybe_unused]] const ssize_t n = ::send(slow, &c, 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  EXPECT_EQ(SendControlCommand({"play", "1"}), 0);
  // Answered while the slow line still comes in, before any deadline has
  // dropped a connection: nothing held it up.
  char none = 0;
  EXPECT_EQ(::recv(slow, &none, 1, MSG_DONTWAIT | MSG_PEEK), -1)
      << "the slow connection was answered first";

  // The idle and the slow are dropped at their deadline, told why.
  for (int fd : idle) {
    EXPECT_EQ(AnswerOn(fd, 4), "ignored no whole command line came in time\n");
    ::close(fd);
  }
  EXPECT_EQ(AnswerOn(slow, 4), "ignored no whole command line came in time\n");
  slowDone.store(true);
  writer.join();
  ::close(slow);
  StopUiThread();
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"press 0"}))
      << "the slow line is never carried out";
}

TEST_F(ControlDeadline, AClientThatGaveUpIsNeverCarriedOut) {
  std::unique_ptr<ControlServer> server = Serve();
  // The whole line, then the client closes before the UI thread takes it.
  const int fd = Connect();
  ASSERT_EQ(::send(fd, "play 3\n", 7, MSG_NOSIGNAL), 7);
  ::close(fd);
  pollfd p = {pipe_.ReadFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 3000), 1) << "the server posts the whole line";
  RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
  hub.HandlePending(window_, RemoteHub::Clock::now());
  EXPECT_TRUE(window_.calls.empty());

  // One that only stopped writing still waits for its answer: carried out.
  const int halfClosed = Connect();
  ASSERT_EQ(::send(halfClosed, "play 3\n", 7, MSG_NOSIGNAL), 7);
  ::shutdown(halfClosed, SHUT_WR);
  ASSERT_EQ(::poll(&p, 1, 3000), 1);
  hub.HandlePending(window_, RemoteHub::Clock::now());
  EXPECT_EQ(AnswerOn(halfClosed, 1), "ok\n");
  ::close(halfClosed);
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"press 2"}));
}

TEST_F(ControlDeadline, ACommandTakenPastItsDeadlineIsRefused) {
  std::unique_ptr<ControlServer> server = Serve();
  const int fd = Connect();
  ASSERT_EQ(::send(fd, "quiet\n", 6, MSG_NOSIGNAL), 6);
  pollfd p = {pipe_.ReadFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 3000), 1);
  // The UI thread was held up past the deadline.
  std::this_thread::sleep_for(ControlServer::Deadline + std::chrono::milliseconds(100));
  RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
  hub.HandlePending(window_, RemoteHub::Clock::now());
  EXPECT_EQ(AnswerOn(fd, 1), "refused it came too late to be carried out\n");
  ::close(fd);
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(ControlDeadline, TheNextInstanceTakesTheSocketOver) {
  std::unique_ptr<ControlServer> first = Serve();
  std::string why;
  std::unique_ptr<ControlServer> second = ControlServer::Open(&why);
  ASSERT_TRUE(second) << why;
  EXPECT_FALSE(second->Serving());
  ASSERT_TRUE(second->Start(pipe_));
  StartUiThread();
  first.reset();
  const Clock::time_point ended = Clock::now();
  int code = 1;
  while (code != 0 && SecondsSince(ended) < 3) {
    code = SendControlCommand({"quiet"});
    if (code != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(second->Serving());
  StopUiThread();
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"quiet"}));
}

}  // namespace
