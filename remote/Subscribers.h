// Who asked for the slots' states with /jingler/subscribe, and when they
// are due the next answer: at every change of a caption, a state or the
// lock, and while something sounds (the time left runs), never more than
// ten times a second. A lease lasts 60 s from the last subscribe. UI thread.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "OscPeer.h"
#include "SlotReport.h"

class Subscribers {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto Lease = std::chrono::seconds(60);
  static constexpr auto MinGap = std::chrono::milliseconds(100);
  // More senders than a show has controllers. When every place is taken,
  // a newcomer takes the place of the lease renewed longest ago: a
  // controller that keeps renewing keeps its place, and one that starts
  // late is still served.
  static constexpr size_t MaxPeers = 16;
  // Places one host (an address, whatever its ports) may hold: a program
  // opening many sockets cannot take every place. Past this a newcomer from
  // that host takes the place of that host's oldest lease.
  static constexpr size_t MaxPerHost = 4;

  // Adds `peer`, or renews its lease.
  void Subscribe(const OscPeer& peer, Clock::time_point now);

  // Ends the leases that ran out by `now`.
  void Expire(Clock::time_point now);
  bool Empty() const { return peers_.empty(); }
  std::vector<OscPeer> Peers() const;

  // Whether `report` is to be sent to every peer now. When true it is taken
  // as sent.
  bool Due(const StateReport& report, Clock::time_point now);

 private:
  struct Lease_ {
    OscPeer Peer;
    Clock::time_point Until;
  };
  std::vector<Lease_> peers_;
  std::optional<StateReport> lastSent_;
  Clock::time_point sentAt_{};
};
