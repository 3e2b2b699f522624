/*
 * Keeps a bucket of tokens for each sender: time fills it at perSecond_ up to burst_, and a
 * command taken costs one token.
 */
#include "SenderLimits.h"

#include <algorithm>

SenderLimits::SenderLimits(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {
  // Room for MaxSenders at once means the insert in Take never reallocates.
  senders_.reserve(MaxSenders);
}

bool SenderLimits::Take(const OscPeer& from, Clock::time_point now) {
  auto it = std::find_if(senders_.begin(), senders_.end(),
                         [&](const Sender& s) { return s.Peer == from; });
  if (it == senders_.end()) {
    if (senders_.size() < MaxSenders) {
      it = senders_.insert(senders_.end(), {from, burst_, now});
    } else {
      it = std::min_element(senders_.begin(), senders_.end(),
                            [](const Sender& a, const Sender& b) { return a.Last < b.Last; });
      *it = {from, burst_, now};
    }
  }
  // At 200 a second, 5 ms earn one token. Last moves even on a refusal, which loses nothing
  // because the fraction earned stays in Tokens.
  const double seconds = std::chrono::duration<double>(now - it->Last).count();
  it->Last = now;
  it->Tokens = std::min(burst_, it->Tokens + std::max(0.0, seconds) * perSecond_);
  if (it->Tokens < 1) return false;
  it->Tokens -= 1;
  return true;
}
