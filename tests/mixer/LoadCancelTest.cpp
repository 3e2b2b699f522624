// A load whose work has ended but which has not been told yet, cancelled
// by MixCancelLoad or by closing its session: the cancel is taken, the sink
// never hears of the load, and its wave never lands. Both between deliveries
// and from the sink, while the load waits its turn in the same delivery.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MixerFixture.h"

namespace mixertest {
namespace {

struct EndedCase {
  const char* name;
  bool closeSession;  // else MixCancelLoad
  bool fromTheSink;   // while the load told before it is delivered
};
void PrintTo(const EndedCase& c, std::ostream* os) { *os << c.name; }

std::vector<MixLoadHandle> told;
std::function<void()> onTold;

void RecordToldLoad(void*, const MixLoadEnd* end) {
  told.push_back(end->Load);
  if (onTold) std::exchange(onTold, nullptr)();
}

class EndedLoadCancelled : public ::testing::TestWithParam<EndedCase> {
 protected:
  void SetUp() override {
    told.clear();
    MixSetLoadSink(RecordToldLoad, nullptr);
    WritePcm16(path_ = dir_.Path("a.wav"), 44100, 2, std::vector<int16_t>(2 * 4000, 1000));
  }
  void TearDown() override {
    onTold = nullptr;
    MixEndLoads();
    MixSetLoadSink(nullptr, nullptr);
  }

  TempDir dir_;
  OfflineMixer kept_{44, 2};
  OfflineMixer other_{44, 2};
  std::string path_;
};

TEST_P(EndedLoadCancelled, IsNeverToldAndNeverLands) {
  const EndedCase& c = GetParam();
  const int threads = ThreadCount();
  const MixLoadHandle first = MixBeginLoad(kept_.Session(), path_.c_str(), OpenFromFile);
  const MixLoadHandle second = MixBeginLoad(other_.Session(), path_.c_str(), OpenFromFile);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // Both loads' threads gone: their work has ended, and nothing was told.
  ASSERT_TRUE(WaitForThreadCount(threads));
  ASSERT_EQ(told, std::vector<MixLoadHandle>{});

  uint16_t result = 99;
  auto cancel = [&] {
    result = c.closeSession ? MixCloseSession(other_.Session()) : MixCancelLoad(second);
  };
  if (c.fromTheSink) {
    onTold = cancel;
  } else {
    cancel();
  }
  for (int round = 0; round < 3; ++round) MixDeliverNotices();
  EXPECT_EQ(result, 0) << "the cancel is taken";
  EXPECT_EQ(told, std::vector<MixLoadHandle>{first})
      << "only the load that was not cancelled is told";
  EXPECT_EQ(MixCancelLoad(second), 1) << "the cancelled load is gone";
  if (!c.closeSession) {
    // No handle given out before this wave is one of the session's.
    const MixWaveHandle direct = MixOpenWave(other_.Session(), path_.c_str(), 0, OpenFromFile);
    ASSERT_NE(direct, 0u);
    for (MixWaveHandle h = 1; h < direct; ++h)
      EXPECT_EQ(MixWaveFrames(other_.Session(), h), 0u) << h;
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, EndedLoadCancelled,
                         ::testing::Values(EndedCase{"CancelledBetweenDeliveries", false, false},
                                           EndedCase{"CancelledFromTheSink", false, true},
                                           EndedCase{"SessionClosedBetweenDeliveries", true, false},
                                           EndedCase{"SessionClosedFromTheSink", true, true}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace mixertest
