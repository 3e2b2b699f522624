/*
 * Keeps the leases of the subscribed peers and decides when a report goes out. The last report
 * sent is one for all peers, not kept per peer.
 */
#include "Subscribers.h"

#include <algorithm>

bool Subscribers::Subscribe(const OscPeer& peer, Clock::time_point now) {
  for (Lease_& lease : peers_) {
    if (lease.Peer == peer) {
      lease.Until = now + Lease;
      return true;
    }
  }
  if (peers_.size() >= MaxPeers) return false;
  peers_.push_back({peer, now + Lease});
  return true;
}

void Subscribers::Expire(Clock::time_point now) {
  std::erase_if(peers_, [now](const Lease_& lease) { return lease.Until <= now; });
  // The next subscriber then finds its first report due at once, without waiting for MinGap.
  if (peers_.empty()) lastSent_.reset();
}

std::vector<OscPeer> Subscribers::Peers() const {
  std::vector<OscPeer> peers;
  for (const Lease_& lease : peers_) peers.push_back(lease.Peer);
  return peers;
}

bool Subscribers::Due(const StateReport& report, Clock::time_point now) {
  if (peers_.empty()) return false;
  const bool changed = !lastSent_ || !lastSent_->SameState(report);
  if (!changed && !report.AnySounding()) return false;
  // A change held back here is not recorded, so it still counts as changed on the next call.
  if (lastSent_ && now - sentAt_ < MinGap) return false;
  lastSent_ = report;
  sentAt_ = now;
  return true;
}
