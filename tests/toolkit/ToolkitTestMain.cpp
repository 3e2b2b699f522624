// The main of every test program that needs the user interface: one
// application object for the process, created after the platform is chosen
// (offscreen unless the environment names one), so that listing the tests
// works on a machine without a display too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "TApplication.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
