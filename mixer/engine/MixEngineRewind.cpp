// MixEngine's marks and rewinds: how an output that keeps a stretch written
// ahead of the listener has a command heard inside that stretch.
//
// Between two commands, rendering is a pure function of a small state: per
// channel the queue's head and count, the current play's position, repeats,
// "heard" flag and level, the channel's level and fade, the fade tail's
// place, the channel's times and its count of plays gone; the master level;
// the limiter's gain and hold; the gate; the clocks; the held notices. The
// samples, the queued plays (but for their repeats, kept beside them as
// queued; a play's own level moves only by a command while it sounds) and
// the tails' contents only change when a command applies, and applying one
// drops every mark. So a mark at the start of each Render replays exactly:
// restoring it and rendering again yields the same frames (but for how a
// moving gain is split into straight stretches at the frame chosen), the
// same pops and the same notices, and the waiting commands then apply at
// the frame chosen, with their fades, queues and notices as a render that
// met them there would have had. The meters hold only the peaks of the
// buffer last rendered, measured afresh in each, so a stretch rendered again
// replaces its peaks rather than adding to them.
#include <algorithm>

#include "MixEngine.h"

namespace mixcore {

void MixEngine::KeepMarks(bool keep) {
  keepMarks_ = keep;
  markCount_ = 0;
  // Nothing rendered before now can be gone back into.
  commandsAt_ = rendered_;
}

void MixEngine::TakeMark() {
  if (markCount_ == marks_.size()) {
    markHead_ = (markHead_ + 1) % marks_.size();
    --markCount_;
  }
  Mark& mark = marks_[(markHead_ + markCount_++) % marks_.size()];
  mark.rendered = rendered_;
  mark.clock = clock_;
  mark.heldFrames = heldFrames_.load(std::memory_order_relaxed);
  mark.heldAppended = heldAppended_;
  mark.heardDelay = heardDelay_;
  mark.gatePos = gatePos_;
  mark.gate = gate_;
  mark.master = master_;
  mark.limiter = limiter_.Save();
  for (int c = 0; c < MixChannelCount; ++c) {
    const Channel& channel = channelState_[c];
    ChannelMark& m = mark.channels[c];
    m.head = channel.head;
    m.count = channel.count;
    m.startedAt = channel.startedAt;
    m.idleSince = channel.idleSince;
    m.left = playsLeft_[c].load(std::memory_order_relaxed);
    m.tailPos = channel.tailPos;
    m.tailLen = channel.tailLen;
    m.fadeToOff = channel.fadeToOff;
    m.level = channel.level;
    if (channel.count != 0) {
      const PlayEntry& play = channel.queue[channel.head];
      m.position = play.position;
      m.loopsLeft = play.loopsLeft;
      m.heard = play.heard;
      m.playLevel = play.level;
    }
  }
}

uint64_t MixEngine::RewindFloor() const {
  uint64_t floor = std::max(commandsAt_, releasedEnd_);
  if (markCount_ != 0)
    floor = std::max(floor, marks_[markHead_].rendered);
  else
    floor = std::max(floor, rendered_);
  return floor;
}

bool MixEngine::Rewind(uint64_t frame) {
  if (!keepMarks_ || markCount_ == 0 || frame < RewindFloor() || frame > rendered_) return false;
  // The latest mark at or before the frame.
  size_t index = markCount_ - 1;
  while (marks_[(markHead_ + index) % marks_.size()].rendered > frame) --index;
  const Mark& mark = marks_[(markHead_ + index) % marks_.size()];

  for (int c = 0; c < MixChannelCount; ++c) {
    Channel& channel = channelState_[c];
    const ChannelMark& m = mark.channels[c];
    // No command since the mark: every play that left did so by ending, and
    // each play started since then started from its first frame.
    const uint64_t popped = playsLeft_[c].load(std::memory_order_relaxed) - m.left;
    for (uint64_t k = 1; k <= popped; ++k) {
      PlayEntry& play = channel.queue[(m.head + k) % kQueueDepth];
      play.position = 0;
      play.loopsLeft = play.loopsQueued;
      play.heard = false;
    }
    if (m.count != 0) {
      PlayEntry& play = channel.queue[m.head];
      play.position = m.position;
      play.loopsLeft = m.loopsLeft;
      play.heard = m.heard;
      play.level = m.playLevel;
    }
    channel.head = m.head;
    channel.count = m.count;
    channel.startedAt = m.startedAt;
    channel.idleSince = m.idleSince;
    channel.tailPos = m.tailPos;
    channel.tailLen = m.tailLen;
    channel.fadeToOff = m.fadeToOff;
    channel.level = m.level;
    // Fewer gone than the UI thread saw a moment ago only makes it count
    // less room, never more; the render below brings it up again.
    playsLeft_[c].store(m.left, std::memory_order_release);
  }
  rendered_ = mark.rendered;
  clock_ = mark.clock;
  heardDelay_ = mark.heardDelay;
  gatePos_ = mark.gatePos;
  gate_ = mark.gate;
  master_ = mark.master;
  limiter_.Restore(mark.limiter);
  heldFrames_.store(mark.heldFrames, std::memory_order_release);
  // Notices put in since the mark that still wait are taken back: the
  // render again puts them in anew. Those that left already were the
  // oldest of them, and lie before `frame` (RewindFloor): rendering again
  // meets them first, and they are not put in twice.
  const uint64_t since = heldAppended_ - mark.heldAppended;
  const uint64_t waiting = std::min<uint64_t>(since, heldCount_);
  heldCount_ -= static_cast<size_t>(waiting);
  skipHeld_ = since - waiting;
  heldAppended_ = mark.heldAppended;
  // The caller renders from this mark again, which takes it anew.
  markCount_ = index;
  commandsFrom_ = frame;
  PublishProgress();
  return true;
}

}  // namespace mixcore
