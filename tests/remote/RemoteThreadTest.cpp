// Remote control without a thread to be had: the control socket's server
// and the OSC listener say they did not start, and are ended as any other.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CommandPipe.h"
#include "ControlServer.h"
#include "OscListener.h"
#include "RemoteThread.h"

namespace {

TEST(RemoteThreads, RefusedStartsAreTold) {
  char name[] = "/tmp/jingler-threads-XXXXXX";
  const std::string runtime = ::mkdtemp(name);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  CommandPipe pipe;
  std::string why;
  std::unique_ptr<ControlServer> control = ControlServer::Open(&why);
  ASSERT_TRUE(control) << why;
  std::unique_ptr<OscListener> osc = OscListener::Open("127.0.0.1", 0, &why);
  ASSERT_TRUE(osc) << why;
  RefuseRemoteThreadsForTest(true);
  EXPECT_FALSE(control->Start(pipe));
  EXPECT_FALSE(osc->Start(pipe));
  RefuseRemoteThreadsForTest(false);
  control.reset();
  osc.reset();
  std::filesystem::remove_all(runtime);
}

}  // namespace
