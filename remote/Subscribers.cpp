/*
 * Keeps the leases of the peers that want state reports and decides when a report goes out.
 * Subscribe renews or places a lease, Expire drops the ended ones, and Due compares a report with
 * the last one sent, which is shared by all peers rather than kept for each.
 */
#include "Subscribers.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Whether two senders are on one host: the same family and address, the
// port aside. Other families count as one host per whole address.
bool SameHost(const OscPeer& a, const OscPeer& b) {
  // A peer too short to hold a family, such as an empty one, matches no host.
  if (a.Size < sizeof(sa_family_t) || a.Size != b.Size) return false;
  sa_family_t family;
  std::memcpy(&family, a.Bytes.data(), sizeof family);
  if (std::memcmp(a.Bytes.data(), b.Bytes.data(), sizeof family) != 0) return false;
  size_t at = 0, length = a.Size;
  if (family == AF_INET && a.Size >= sizeof(sockaddr_in)) {
    at = offsetof(sockaddr_in, sin_addr);
    length = sizeof(in_addr);
  } else if (family == AF_INET6 && a.Size >= sizeof(sockaddr_in6)) {
    at = offsetof(sockaddr_in6, sin6_addr);
    length = sizeof(in6_addr);
  }
  // For IPv4 and IPv6 only the address bytes are compared, so the port, and for IPv6 the flow
  // label and scope too, make no difference.
  return std::memcmp(a.Bytes.data() + at, b.Bytes.data() + at, length) == 0;
}

}  // namespace

void Subscribers::Subscribe(const OscPeer& peer, Clock::time_point now) {
  for (Lease_& lease : peers_) {
    if (lease.Peer == peer) {
      lease.Until = now + Lease;
      return;
    }
  }
  const auto older = [](const Lease_& a, const Lease_& b) { return a.Until < b.Until; };
  std::vector<Lease_>::iterator oldestOfHost = peers_.end();
  size_t ofHost = 0;
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (!SameHost(it->Peer, peer)) continue;
    ++ofHost;
    if (oldestOfHost == peers_.end() || older(*it, *oldestOfHost)) oldestOfHost = it;
  }
  // The host's limit is tested first: a fifth socket of one host replaces that host's oldest lease
  // even while other places are free. A count of at least MaxPerHost also means oldestOfHost
  // points at a lease.
  if (ofHost >= MaxPerHost) {
    *oldestOfHost = {peer, now + Lease};
  } else if (peers_.size() >= MaxPeers) {
    *std::min_element(peers_.begin(), peers_.end(), older) = {peer, now + Lease};
  } else {
    peers_.push_back({peer, now + Lease});
  }
}

void Subscribers::Expire(Clock::time_point now) {
  std::erase_if(peers_, [now](const Lease_& lease) { return lease.Until <= now; });
  // With the record gone, the first report after a time without peers counts as changed and skips
  // the MinGap wait.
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
  // A change 40 ms after the last send returns false but leaves lastSent_ as it was, so a later
  // call still sees the difference and sends it once 100 ms have passed.
  if (lastSent_ && now - sentAt_ < MinGap) return false;
  lastSent_ = report;
  sentAt_ = now;
  return true;
}
