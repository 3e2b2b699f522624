// What the outputs tell the operator on stderr as the sound comes and goes:
// one line for a run that never reaches a device, whichever output and
// however many sessions; every loss and return once something was reached.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "OutputReport.h"
#include "RiffWriter.h"
#include "SdlOutput.h"
#include "mixer.h"

namespace {

using mixcore::OutputReport;

struct ReportCase {
  const char* name;
  std::vector<std::function<void()>> calls;
  const char* said;
};
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class OutputReportTest : public testing::TestWithParam<ReportCase> {
 protected:
  void SetUp() override { OutputReport::ResetForTest(); }
  // The run's state is the process's: the device tests that follow start
  // from a run that has reached nothing.
  void TearDown() override { OutputReport::ResetForTest(); }
};

const std::function<void()> kReached = [] { OutputReport::Reached(); };
const std::function<void()> kBack = [] { OutputReport::Back(); };
std::function<void()> Missing(const char* reason) {
  return [reason] { OutputReport::Missing(reason); };
}

#define NONE_LINE "jingler: no audio output available (no server); playing silently\n"
#define LOST_LINE "jingler: the audio output was lost (it hung); playing silently meanwhile\n"
#define BACK_LINE "jingler: the audio output is back\n"

INSTANTIATE_TEST_SUITE_P(
    Lines, OutputReportTest,
    testing::Values(
        ReportCase{"NothingReachedSaysSoOncePerRun",
                   {Missing("no server"), Missing("no server"), Missing("other")},
                   NONE_LINE},
        ReportCase{
            "NoReasonSaysWhatFailed",
            {Missing(nullptr), kReached, Missing("")},
            "jingler: no audio output available (the device did not open); playing silently\n"
            "jingler: the audio output was lost (the device stopped); playing silently "
            "meanwhile\n"},
        ReportCase{"EveryLossAfterADeviceIsTold",
                   {kReached, Missing("it hung"), Missing("it hung")},
                   LOST_LINE LOST_LINE},
        ReportCase{"AReturnCountsAsReachedAndIsTold",
                   {Missing("no server"), kBack, Missing("it hung"), kBack},
                   NONE_LINE BACK_LINE LOST_LINE BACK_LINE},
        ReportCase{"RanDrySaysWhatIsKept",
                   {[] { OutputReport::RanDry(15); }},
                   "jingler: the sound server ran dry; the output now keeps 15 ms buffered\n"},
        ReportCase{
            "NoRewritesIsSaidOncePerRun",
            {[] { OutputReport::NoRewrites(); }, kReached, [] { OutputReport::NoRewrites(); }},
            "jingler: the sound server does not take rewrites of its buffer; "
            "a press waits behind what is buffered\n"}),
    [](const testing::TestParamInfo<ReportCase>& param) { return std::string(param.param.name); });
#undef NONE_LINE
#undef LOST_LINE
#undef BACK_LINE

TEST_P(OutputReportTest, SaysWhatTheOperatorHears) {
  testing::internal::CaptureStderr();
  for (const auto& call : GetParam().calls) call();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(GetParam().said));
}

// Waits on the notice fd, as the program does, until MixNoSoundOutput says
// `missing`; false after two seconds.
bool SoundOutputMissingSoon(bool missing) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (MixNoSoundOutput() != missing) {
    if (std::chrono::steady_clock::now() > until) return false;
    pollfd p{MixNoticeFd(), POLLIN, 0};
    if (::poll(&p, 1, 50) == 1) MixDeliverNotices();
  }
  return true;
}

// The outputs' own calls, on SDL's dummy device: a device that opened and
// is lost is told as lost, not as none being available, and its return.
TEST(OutputReportOnTheDevice, ALossAfterTheDeviceOpenedIsToldAndSoIsTheReturn) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || std::string(driver) != "dummy")
    GTEST_SKIP() << "needs SDL's dummy driver";
  OutputReport::ResetForTest();
  const std::string path = testing::TempDir() + "output-report.wav";
  RiffWriter wave = RiffWriter::Pcm16Header(22050, 1, 22050 * 2);
  for (int i = 0; i < 22050; ++i) wave.Sample16(1000);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(wave.bytes().data()),
             static_cast<std::streamsize>(wave.Size()));

  testing::internal::CaptureStderr();
  MixSetOutputKind(MixOutputKind::Device);
  const MixerConfig config{sizeof(MixerConfig), ConfigChannels | ConfigSamplingRate, 1, 22};
  const MixSessionHandle session = MixConfigureInit(&config);
  ASSERT_EQ(MixOpenChannel(session, 7, OpenAllChannels), 0);
  ASSERT_EQ(MixActivate(session, 1), 0);
  const MixWaveHandle handle = MixOpenWave(session, path.c_str(), 0, OpenFromFile);
  ASSERT_NE(handle, 0u);
  const PlayParams params{sizeof(PlayParams), session, 2, handle, 0, 0, 0};
  ASSERT_EQ(MixPlay(&params), 0);
  // The device is opened off the UI thread: the play moves once it has.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  MixWaveHandle sounding = 0;
  uint32_t position = 0;
  while (MixChannelProgress(session, 2, &sounding, &position) && position == 0 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(position, 0u) << "the device played";
  mixcore::SdlOutput::BlockDeviceForTest(true);
  EXPECT_TRUE(SoundOutputMissingSoon(true));
  mixcore::SdlOutput::BlockDeviceForTest(false);
  EXPECT_TRUE(SoundOutputMissingSoon(false)) << "the device is tried about once a second";
  MixCloseSession(session);
  const std::string said = testing::internal::GetCapturedStderr();
  OutputReport::ResetForTest();
  std::remove(path.c_str());

  EXPECT_EQ(said.rfind("jingler: the audio output was lost (", 0), 0u) << said;
  EXPECT_NE(said.find("); playing silently meanwhile\njingler: the audio output is back\n"),
            std::string::npos)
      << said;
}

}  // namespace
