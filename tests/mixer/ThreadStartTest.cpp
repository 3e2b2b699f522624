// Every thread the library starts may be refused by the system (a task
// limit, no address space for a stack): each site, made to fail through the
// library's one thread-start door, is handled where it stands. A load goes
// on with the workers it has or fails with an operator's reason, the
// outputs say they cannot start, and nothing ends the process or is left
// joinable. A binary apart, with the opener's case first: the opener's
// thread is made once per process, by the first device asked for.
#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MixEngine.h"
#include "MixerFixture.h"
#include "PulseOutput.h"
#include "SdlOutput.h"
#include "SilentOutput.h"
#include "ThreadStart.h"
#include "WaveLoader.h"
#include "WaveReaper.h"

namespace mixertest {
namespace {

using mixcore::ThreadSite;

constexpr uint32_t kRate = 22050;
// Enough frames for several stretches of the smallest size.
constexpr size_t kFrames = 2 * 8 * 4096 + 123;

std::vector<int16_t> Ramp() {
  std::vector<int16_t> samples(kFrames);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 13);
  return samples;
}

// At twice the session's rate, so that the loader converts it in
// stretches; `single` is what one pass makes of it.
struct Fixture {
  TempDir dir;
  std::string path = dir.Path("ramp.wav");
  std::vector<int16_t> single;
  Fixture() {
    WritePcm16(path, static_cast<int>(2 * kRate), 1, Ramp());
    mixcore::WaveLoader::Options options;
    options.workers = 1;
    mixcore::WaveData wave;
    std::string error;
    EXPECT_TRUE(mixcore::WaveLoader(kRate, 1, options).Load(path.c_str(), wave, error)) << error;
    single = wave.samples;
  }
};

// A load planned on four workers of small stretches holds what a single
// pass does.
void LoadsWhole(Fixture& f) {
  mixcore::WaveLoader::Options options;
  options.workers = 4;
  options.stretchFrames = 4096;
  const mixcore::WaveLoader loader(kRate, 1, options);
  mixcore::WaveData wave;
  std::string error;
  ASSERT_TRUE(loader.Load(f.path.c_str(), wave, error)) << error;
  ASSERT_EQ(wave.samples.size(), f.single.size());
  EXPECT_EQ(wave.samples, f.single);
}

std::string loadError;
MixWaveHandle loadWave = 1;

// A background load is told, failed, with the reason an operator reads.
void LoadIsToldFailed(Fixture& f) {
  OfflineMixer mixer(22, 1);
  loadError = "not told";
  MixSetLoadSink(
      [](void*, const MixLoadEnd* end) {
        loadError = end->Error ? end->Error : "";
        loadWave = end->Wave;
      },
      nullptr);
  ASSERT_NE(MixBeginLoad(mixer.Session(), f.path.c_str(), OpenFromFile), 0u);
  for (int tries = 0; tries < 500 && loadError == "not told"; ++tries) {
    pollfd p{MixNoticeFd(), POLLIN, 0};
    ::poll(&p, 1, 10);
    MixDeliverNotices();
  }
  EXPECT_EQ(loadWave, 0u);
  EXPECT_EQ(loadError, "there are not enough system resources to load it");
  MixEndLoads();
  MixSetLoadSink(nullptr, nullptr);
}

// A large wave handed to the reaper is freed all the same.
void ReaperFrees(Fixture&) {
  auto wave = std::make_unique<mixcore::WaveData>();
  wave->samples.assign(size_t{4} << 20, 1);
  mixcore::WaveReaper::Instance().Dispose(std::move(wave));
  mixcore::WaveReaper::Instance().Drain();
}

// An output whose thread cannot start says so; stopping it is harmless.
void OutputRefuses(std::function<std::unique_ptr<mixcore::AudioOutput>(mixcore::MixEngine&)> make) {
  mixcore::MixEngine engine(kRate, 1, -1);
  std::unique_ptr<mixcore::AudioOutput> output = make(engine);
  const char* error = nullptr;
  EXPECT_FALSE(output->Start(&error));
  EXPECT_STREQ(error, "the sound output's thread could not be started");
  output->Stop();
}

// A device whose opener cannot start is missing for now: the output runs
// silently and keeps trying, and is stopped as any other.
void DeviceMissing(Fixture&) {
  mixcore::MixEngine engine(kRate, 1, -1);
  mixcore::SdlOutput output(engine, kRate, 1, -1);
  ASSERT_TRUE(output.Start(nullptr));
  for (int tries = 0; tries < 300 && !output.MissingDevice(); ++tries) ::poll(nullptr, 0, 10);
  EXPECT_TRUE(output.MissingDevice());
  output.Stop();
}

struct Case {
  const char* name;
  ThreadSite site;
  int allowed;  // starts allowed at the site before they fail
  std::function<void(Fixture&)> check;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"NoSdlOpener", ThreadSite::SdlOpener, 0, DeviceMissing},
    {"NoWorkerAtAll", ThreadSite::LoadWorker, 0, LoadsWhole},
    {"OneWorkerOfFour", ThreadSite::LoadWorker, 1, LoadsWhole},
    {"NoLoadThread", ThreadSite::LoadJob, 0, LoadIsToldFailed},
    {"NoReaper", ThreadSite::Reaper, 0, ReaperFrees},
    {"NoSilentRenderer", ThreadSite::SilentOutput, 0,
     [](Fixture&) {
       OutputRefuses([](mixcore::MixEngine& e) {
         return std::make_unique<mixcore::SilentOutput>(e, kRate, 1);
       });
     }},
    {"NoSdlSupervisor", ThreadSite::SdlSupervisor, 0,
     [](Fixture&) {
       OutputRefuses([](mixcore::MixEngine& e) {
         return std::make_unique<mixcore::SdlOutput>(e, kRate, 1, -1);
       });
     }},
    {"NoPulseLoop", ThreadSite::PulseLoop, 0,
     [](Fixture&) {
       OutputRefuses([](mixcore::MixEngine& e) {
         return std::make_unique<mixcore::PulseOutput>(e, kRate, 1, -1);
       });
     }},
};

class ThreadRefused : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { mixcore::RefuseThreadsForTest(GetParam().site, -1); }
};

TEST_P(ThreadRefused, IsHandledWhereItStands) {
  Fixture fixture;
  mixcore::RefuseThreadsForTest(GetParam().site, GetParam().allowed);
  GetParam().check(fixture);
  // Once threads are to be had again, the site works as before.
  mixcore::RefuseThreadsForTest(GetParam().site, -1);
  LoadsWhole(fixture);
}

INSTANTIATE_TEST_SUITE_P(Sites, ThreadRefused, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& each) {
                           return std::string(each.param.name);
                         });

}  // namespace
}  // namespace mixertest
