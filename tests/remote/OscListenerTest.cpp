// The OSC listener on a real UDP socket: commands reach the window through
// the pipe, answers come back to the sender from the listening port, bad
// packets are counted, and a flood is cut to its sender's rate limit before
// it reaches the UI thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeWindow.h"
#include "OscListener.h"
#include "RemoteHub.h"

namespace {

// Slot 2 holds HORN; the others are empty.
FakeWindow HornInSlot2() {
  FakeWindow window;
  window.slots[1] = {"HORN", RemoteSlotState::Idle, false, 0};
  return window;
}

class Osc : public testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    listener_ = OscListener::Open("127.0.0.1", 0, &why);
    ASSERT_TRUE(listener_) << why;
    listener_->Start(pipe_);
    client_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(listener_->Port());
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  void TearDown() override { ::close(client_); }

  void Send(const std::vector<uint8_t>& bytes) {
    ::sendto(client_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_);
  }
  // Plays the UI thread's part until `n` commands were taken or a second
  // passed with none.
  void Handle(FakeWindow& window, RemoteHub& hub) {
    pollfd fd = {pipe_.ReadFd(), POLLIN, 0};
    while (::poll(&fd, 1, 1000) == 1) hub.HandlePending(window, RemoteHub::Clock::now());
  }
  std::vector<std::string> Answers() {
    std::vector<std::string> answers;
    uint8_t buffer[1024];
    pollfd fd = {client_, POLLIN, 0};
    while (::poll(&fd, 1, 300) == 1) {
      const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answers.push_back(Decoded({buffer, buffer + n}));
    }
    return answers;
  }

  CommandPipe pipe_;
  std::unique_ptr<OscListener> listener_;
  int client_ = -1;
  sockaddr_in to_{};
};

TEST_F(Osc, CommandsReachTheWindowAndStateIsAnsweredToTheSender) {
  FakeWindow window = HornInSlot2();
  RemoteHub hub(
      pipe_, [this](const OscPeer& to, const std::vector<uint8_t>& b) { listener_->Send(to, b); });
  Send(OscMessage("/jingler/play", "i", {2}));
  Send({'n', 'o', 'p', 'e'});
  Send(OscMessage("/jingler/play", "i", {0}));
  Send(OscMessage("/jingler/quiet", "", {}));
  Send(OscMessage("/jingler/state", "", {}));
  Handle(window, hub);
  EXPECT_EQ(window.calls, (std::vector<std::string>{"press 1", "quiet"}));
  const std::vector<std::string> answers = Answers();
  ASSERT_EQ(answers.size(), 19u);  // eight slots, the lock, eight levels, the two devices
  EXPECT_EQ(answers[1], "/jingler/slot 2 'HORN' 'idle' 0");
  EXPECT_EQ(answers[8], "/jingler/locked F");
  EXPECT_EQ(answers[9], "/jingler/slotlevel 1 0");
  EXPECT_EQ(answers[18], "/jingler/cuedevice F");
  EXPECT_EQ(listener_->Ignored(OscIgnored::Malformed), 1u);
  EXPECT_EQ(listener_->Ignored(OscIgnored::SlotOutOfRange), 1u);
}

TEST_F(Osc, AFloodIsCutToTheRateLimitBeforeTheWindow) {
  FakeWindow window;
  RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
  const auto start = std::chrono::steady_clock::now();
  const std::vector<uint8_t> play = OscMessage("/jingler/play", "i", {8});
  constexpr int Sent = 2000;
  for (int i = 0; i < Sent; ++i) Send(play);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Handle(window, hub);
  // The burst, then the rate for as long as the flood lasted (and the
  // listener took to read it, which is not longer than a second here).
  const double allowed =
      OscListener::ActionsPerSecond / 4 + OscListener::ActionsPerSecond * (seconds + 1);
  EXPECT_LE(static_cast<double>(window.calls.size()), allowed);
  EXPECT_GT(window.calls.size(), 0u);
  // What the socket's buffer held and the listener read: taken or dropped.
  EXPECT_GT(listener_->Dropped(), 0u);
}

}  // namespace

namespace {

// One sender floods plays of an empty slot at 100,000 a second for two
// seconds while another sends ten plays a second: the flood is cut to its
// own limit, and the other's plays reach the window.
TEST_F(Osc, AFloodFromOneSenderLeavesAnotherItsPlays) {
  FakeWindow window;
  std::atomic<bool> done{false};
  std::thread ui([&] {
    RemoteHub hub(pipe_, [](const OscPeer&, const std::vector<uint8_t>&) {});
    while (!done.load()) {
      pollfd fd = {pipe_.ReadFd(), POLLIN, 0};
      if (::poll(&fd, 1, 20) == 1) hub.HandlePending(window, RemoteHub::Clock::now());
    }
  });
  std::thread flood([&] {
    const std::vector<uint8_t> empty = OscMessage("/jingler/play", "i", {8});
    const auto start = std::chrono::steady_clock::now();
    for (int sent = 0; sent < 200'000; ++sent) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(10 * sent));
      Send(empty);
    }
  });
  const int genuine = ::socket(AF_INET, SOCK_DGRAM, 0);
  const std::vector<uint8_t> play = OscMessage("/jingler/play", "i", {1});
  for (int i = 0; i < 20; ++i) {
    ::sendto(genuine, play.data(), play.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  flood.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  done.store(true);
  ui.join();
  ::close(genuine);
  // A limit shared by the senders would let almost none of the twenty
  // through. A few may be lost before the listener sees them: when it is
  // not scheduled for a while (two loaded cores), the flood fills the
  // socket's buffer and the system drops what comes next, whoever sent it
  // (seen: 18 of 20).
  EXPECT_GE(std::count(window.calls.begin(), window.calls.end(), "press 0"), 15);
  EXPECT_GT(listener_->Dropped(), 0u) << "the flood was cut";
}

}  // namespace
