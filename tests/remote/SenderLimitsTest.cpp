// OSC rate limits count per sender: a flood from one sender leaves another
// its share, and a sender that floods is cut to the rate.
#include <gtest/gtest.h>

#include "OscListener.h"
#include "SenderLimits.h"

namespace {

using namespace std::chrono_literals;
using Clock = SenderLimits::Clock;

OscPeer Peer(uint16_t id) {
  OscPeer peer;
  peer.Size = 16;
  peer.Bytes[2] = static_cast<uint8_t>(id >> 8);
  peer.Bytes[3] = static_cast<uint8_t>(id);
  return peer;
}

TEST(SenderLimits, AFloodFromOneLeavesAnotherEveryPlay) {
  // Two seconds: one sender at 100,000 commands a second, another at ten
  // plays a second among them.
  SenderLimits limits(OscListener::ActionsPerSecond, OscListener::ActionsPerSecond / 4);
  const Clock::time_point t0 = Clock::now();
  int flooded = 0, genuine = 0;
  for (int us = 0; us < 2'000'000; us += 10) {
    const Clock::time_point now = t0 + std::chrono::microseconds(us);
    if (limits.Take(Peer(1), now)) ++flooded;
    if (us % 100'000 == 0 && limits.Take(Peer(2), now)) ++genuine;
  }
  EXPECT_EQ(genuine, 20);
  // The flood: its burst, then the rate.
  EXPECT_LE(flooded, OscListener::ActionsPerSecond / 4 + 2 * OscListener::ActionsPerSecond + 1);
  EXPECT_GE(flooded, 2 * OscListener::ActionsPerSecond);
}

TEST(SenderLimits, ManySendersTakeTheOldestPlaceAndStartWithABurst) {
  SenderLimits limits(10, 2);
  const Clock::time_point t0 = Clock::now();
  // The first sender uses its burst up.
  EXPECT_TRUE(limits.Take(Peer(0), t0));
  EXPECT_TRUE(limits.Take(Peer(0), t0));
  EXPECT_FALSE(limits.Take(Peer(0), t0));
  // More senders than places: each is still served its burst.
  for (uint16_t i = 1; i <= SenderLimits::MaxSenders; ++i)
    EXPECT_TRUE(limits.Take(Peer(i), t0 + 1ms));
  // The first, forgotten, comes back with a new burst.
  EXPECT_TRUE(limits.Take(Peer(0), t0 + 2ms));
}

}  // namespace
