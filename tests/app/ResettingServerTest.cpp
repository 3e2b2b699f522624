// Start-up on an X server that resets when its last client leaves (Xvfb
// without -noreset, a bare xinit): the connection that found the display is
// held until Qt has its own, so the server never resets in between. A reset
// drops every atom, so an atom made before the check and still there after
// Qt connected shows that the server never stood without a client.
//
// Its own program: it starts its own Xvfb, and the application object is
// made here, on that server, not by the usual test main.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "TApplication.h"

namespace {

constexpr const char* Mark = "JINGLER_SERVER_NOT_RESET";

// A private Xvfb on a display it picks, without -noreset.
class ResettingServer : public testing::Test {
 protected:
  void SetUp() override {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
               "640x480x24", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    char c;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (number.empty()) GTEST_SKIP() << "Xvfb could not be started";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");
  }
  void TearDown() override {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  // The atom `Mark` on the server, made (`make`) or only looked up.
  static xcb_atom_t MarkAtom(xcb_connection_t* connection, bool make) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, make ? 0 : 1, static_cast<uint16_t>(std::strlen(Mark)), Mark),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  pid_t server_ = -1;
};

TEST_F(ResettingServer, NeverResetsBetweenTheCheckAndQtsConnection) {
  xcb_connection_t* first = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(first), 0);
  ASSERT_NE(MarkAtom(first, true), static_cast<xcb_atom_t>(XCB_ATOM_NONE));

  std::string why;
  ASSERT_TRUE(TApplication::DisplayAvailable(&why)) << why;
  // The check's connection is now the server's only client. Had it let go,
  // the server would reset within this pause, as it would while start-up
  // goes on before Qt connects.
  xcb_disconnect(first);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  int argc = 1;
  char name[] = "resetting_server_test";
  char* argv[] = {name, nullptr};
  const auto application = std::make_unique<TApplication>(argc, argv);
  xcb_connection_t* after = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(after), 0);
  EXPECT_NE(MarkAtom(after, false), static_cast<xcb_atom_t>(XCB_ATOM_NONE))
      << "the server reset between the display check and Qt's connection";
  xcb_disconnect(after);
}

}  // namespace
