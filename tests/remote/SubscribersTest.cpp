// When subscribers are sent the slots' states: at a change, while
// something sounds, never within 100 ms of the last, and only within the
// lease.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "Subscribers.h"

namespace {

using namespace std::chrono_literals;
using Clock = Subscribers::Clock;

// Only the first byte tells these peers apart, so the same id gives an equal peer; the renewals
// and the searches below rely on that.
OscPeer SubscriberPeer(uint8_t id) {
  OscPeer peer;
  peer.Size = 4;
  peer.Bytes[0] = id;
  return peer;
}

// Only slot 0 is filled in and the others keep their defaults, so two reports differ exactly where
// their arguments do.
StateReport Report(RemoteSlotState first, bool sounding = false, float left = 0) {
  StateReport report;
  report.Slots[0] = {"HORN", first, sounding, left};
  return report;
}

// The rows run in order against one Subscribers, so each answer depends on the last send before
// it. The send at 520 ms blocks 560 (40 ms on) but not 620, exactly 100 ms on. The change at 650
// is 30 ms after that send and has to wait until 720. At 900 there has been time enough, but the
// report is silent and the same as the one sent at 720.
TEST(Subscribers, AreToldAtChangesAndWhileSoundingAtMostTenTimesASecond) {
  const Clock::time_point t0{};
  struct Step {
    int ms;
    StateReport report;
    bool due;
  } steps[] = {
      {0, Report(RemoteSlotState::Idle), true},                    // first answer
      {500, Report(RemoteSlotState::Idle), false},                 // nothing changed
      {520, Report(RemoteSlotState::Playing, true, 1), true},      // a change
      {560, Report(RemoteSlotState::Playing, true, 0.9f), false},  // within 100 ms
      {620, Report(RemoteSlotState::Playing, true, 0.8f), true},   // sounding, 100 ms on
      {650, Report(RemoteSlotState::Idle), false},                 // a change, but too soon
      {720, Report(RemoteSlotState::Idle), true},                  // ... sent 100 ms on
      {900, Report(RemoteSlotState::Idle), false},
  };
  Subscribers subscribers;
  subscribers.Subscribe(SubscriberPeer(1), t0);
  for (const Step& step : steps) {
    // Nothing else marks a report as sent, so a true answer from Due must itself start the next
    // 100 ms. A false one must not: 620 counts from 520, not from 560.
    EXPECT_EQ(subscribers.Due(step.report, t0 + std::chrono::milliseconds(step.ms)), step.due)
        << "at " << step.ms << " ms";
  }
}

// Peer 2's lease ends at 30 + 60 = 90 s and peer 1's, renewed at 50 s, at 110 s. Expire is called
// at exactly those times, so a lease is already over in the instant its sixty seconds are up.
TEST(Subscribers, LeasesLastSixtySecondsFromTheLastSubscribe) {
  const Clock::time_point t0{};
  Subscribers subscribers;
  subscribers.Subscribe(SubscriberPeer(1), t0);
  subscribers.Subscribe(SubscriberPeer(2), t0 + 30s);
  subscribers.Subscribe(SubscriberPeer(1), t0 + 50s);  // renewed, not added twice
  EXPECT_EQ(subscribers.Peers().size(), 2u);
  subscribers.Expire(t0 + 90s);
  EXPECT_EQ(subscribers.Peers(), std::vector<OscPeer>{SubscriberPeer(1)});
  subscribers.Expire(t0 + 110s);
  EXPECT_TRUE(subscribers.Empty());
  // Even a first report is not due when nobody is left to receive it.
  EXPECT_FALSE(subscribers.Due(Report(RemoteSlotState::Idle), t0 + 111s));
}

bool Holds(const Subscribers& subscribers, const OscPeer& peer) {
  const std::vector<OscPeer> peers = subscribers.Peers();
  return std::find(peers.begin(), peers.end(), peer) != peers.end();
}

// 127.0.0.1 or 127.0.0.2 at `port`, as the listener's socket gives it.
OscPeer Loopback(uint8_t last, uint16_t port) {
  // Zeroing the whole structure clears its filler bytes as well, so the same host and port give
  // the same bytes each time.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(0x7f000000u | last);
  OscPeer peer;
  peer.Size = sizeof address;
  std::memcpy(peer.Bytes.data(), &address, sizeof address);
  return peer;
}

// Leases start one second apart, peer 0's first. Its renewal at 20 s leaves peer 1, from 1 s, as
// the oldest, so the newcomer must take that place. Going by the first subscription instead of the
// last would drop peer 0.
TEST(Subscribers, ANewcomerWhenFullTakesTheOldestLease) {
  const Clock::time_point t0{};
  Subscribers subscribers;
  for (uint8_t i = 0; i < Subscribers::MaxPeers; ++i)
    subscribers.Subscribe(SubscriberPeer(i), t0 + i * 1s);
  subscribers.Subscribe(SubscriberPeer(0), t0 + 20s);  // renewed: now the newest lease
  subscribers.Subscribe(SubscriberPeer(200), t0 + 21s);
  EXPECT_TRUE(Holds(subscribers, SubscriberPeer(200))) << "the newest is served";
  EXPECT_TRUE(Holds(subscribers, SubscriberPeer(0))) << "a renewed lease keeps its place";
  EXPECT_FALSE(Holds(subscribers, SubscriberPeer(1))) << "the lease renewed longest ago goes";
  EXPECT_EQ(subscribers.Peers().size(), Subscribers::MaxPeers);
}

TEST(Subscribers, OneHostHoldsAFewPlacesWhateverItsPorts) {
  const Clock::time_point t0{};
  Subscribers subscribers;
  const OscPeer controller = Loopback(2, 9000);
  subscribers.Subscribe(controller, t0);
  for (uint16_t port = 0; port < Subscribers::MaxPeers; ++port)
    subscribers.Subscribe(Loopback(1, static_cast<uint16_t>(40000 + port)), t0 + (port + 1) * 1s);
  const OscPeer newest = Loopback(1, 50000);
  subscribers.Subscribe(newest, t0 + 30s);
  EXPECT_TRUE(Holds(subscribers, newest)) << "the newest is served";
  EXPECT_TRUE(Holds(subscribers, controller)) << "another host keeps its place";
  EXPECT_EQ(subscribers.Peers().size(), Subscribers::MaxPerHost + 1);
}

}  // namespace
