// Rate limits kept per OSC sender (address and port), so that a flood from
// one sender leaves every other its own share. Each sender may send
// `perSecond` commands a second once a burst of `burst` is used up. The
// senders seen last are remembered, MaxSenders of them; a new one past that
// takes the place of the one heard from longest ago. Listener thread only;
// never allocates after construction.
#pragma once

#include <chrono>
#include <vector>

#include "OscPeer.h"

class SenderLimits {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t MaxSenders = 64;

  SenderLimits(double perSecond, double burst);

  // Whether `from` may have one more command at `now`; taken if so.
  bool Take(const OscPeer& from, Clock::time_point now);

 private:
  struct Sender {
    OscPeer Peer;
    double Tokens;
    Clock::time_point Last;
  };
  const double perSecond_;
  const double burst_;
  std::vector<Sender> senders_;
};
