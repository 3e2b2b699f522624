// When subscribers are sent the slots' states: at a change, while
// something sounds, never within 100 ms of the last, and only within the
// lease.
#include <gtest/gtest.h>

#include "Subscribers.h"

namespace {

using namespace std::chrono_literals;
using Clock = Subscribers::Clock;

OscPeer Peer(uint8_t id) {
  OscPeer peer;
  peer.Size = 4;
  peer.Bytes[0] = id;
  return peer;
}

StateReport Report(RemoteSlotState first, bool sounding = false, float left = 0) {
  StateReport report;
  report.Slots[0] = {"HORN", first, sounding, left};
  return report;
}

TEST(Subscribers, AreToldAtChangesAndWhileSoundingAtMostTenTimesASecond) {
  const Clock::time_point t0{};
  struct Step {
    int ms;
    StateReport report;
    bool due;
  } steps[] = {
      {0, Report(RemoteSlotState::Idle), true},              // first answer
      {500, Report(RemoteSlotState::Idle), false},           // nothing changed
      {520, Report(RemoteSlotState::Playing, true, 1), true},  // a change
      {560, Report(RemoteSlotState::Playing, true, 0.9f), false},  // within 100 ms
      {620, Report(RemoteSlotState::Playing, true, 0.8f), true},   // sounding, 100 ms on
      {650, Report(RemoteSlotState::Idle), false},           // a change, but too soon
      {720, Report(RemoteSlotState::Idle), true},            // ... sent 100 ms on
      {900, Report(RemoteSlotState::Idle), false},
  };
  Subscribers subscribers;
  ASSERT_TRUE(subscribers.Subscribe(Peer(1), t0));
  for (const Step& step : steps) {
    EXPECT_EQ(subscribers.Due(step.report, t0 + std::chrono::milliseconds(step.ms)), step.due)
        << "at " << step.ms << " ms";
  }
}

TEST(Subscribers, LeasesLastSixtySecondsFromTheLastSubscribe) {
  const Clock::time_point t0{};
  Subscribers subscribers;
  subscribers.Subscribe(Peer(1), t0);
  subscribers.Subscribe(Peer(2), t0 + 30s);
  subscribers.Subscribe(Peer(1), t0 + 50s);  // renewed, not added twice
  EXPECT_EQ(subscribers.Peers().size(), 2u);
  subscribers.Expire(t0 + 90s);
  EXPECT_EQ(subscribers.Peers(), std::vector<OscPeer>{Peer(1)});
  subscribers.Expire(t0 + 110s);
  EXPECT_TRUE(subscribers.Empty());
  EXPECT_FALSE(subscribers.Due(Report(RemoteSlotState::Idle), t0 + 111s));
}

TEST(Subscribers, TurnANewcomerAwayWhenFull) {
  const Clock::time_point t0{};
  Subscribers subscribers;
  for (uint8_t i = 0; i < Subscribers::MaxPeers; ++i) EXPECT_TRUE(subscribers.Subscribe(Peer(i), t0));
  EXPECT_FALSE(subscribers.Subscribe(Peer(200), t0));
  EXPECT_TRUE(subscribers.Subscribe(Peer(0), t0 + 1s));  // a renewal still is
}

}  // namespace
