#include "MixEngine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace mixcore {
namespace {

// The inner loops carry the whole mixing cost; they are written so the
// compiler vectorises them (this file is built with -O3), and on x86-64 are
// built twice, for AVX2 and for the baseline, the loader picking the one
// the processor runs. Those that return a value return the largest
// magnitude they wrote or passed, for the meters.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define MIX_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define MIX_LOOP
#endif

MIX_LOOP void AddSamples(int32_t* __restrict acc, const int16_t* __restrict src, size_t n) {
  for (size_t i = 0; i < n; ++i) acc[i] += src[i];
}

// The peaks of 16-bit samples are taken as their largest and smallest
// value, which vectorises far better than a magnitude per sample.
int32_t PeakOfRange(int16_t high, int16_t low) {
  return std::max(static_cast<int32_t>(high), -static_cast<int32_t>(low));
}

MIX_LOOP int32_t AddSamplesPeak(int32_t* __restrict acc, const int16_t* __restrict src, size_t n) {
  int16_t high = 0;
  int16_t low = 0;
  for (size_t i = 0; i < n; ++i) {
    acc[i] += src[i];
    high = std::max(high, src[i]);
    low = std::min(low, src[i]);
  }
  return PeakOfRange(high, low);
}

int32_t Round(float v) { return static_cast<int32_t>(v + (v < 0.0f ? -0.5f : 0.5f)); }

// A steady gain of at most 1, the usual case, in 1/65536 steps: the high
// half of a 16-bit product, one vector instruction for eight samples. Below
// 0.5 it is the product's high half alone; from 0.5 the sample less its
// product with the distance to 1 (which fits 16 bits). Both round down, and
// neither can leave 16 bits.
MIX_LOOP int32_t AddGainBelowOne(int32_t* __restrict acc, const int16_t* __restrict src, size_t n,
                                 float gain) {
  int16_t high = 0;
  int16_t low = 0;
  for (size_t i = 0; i < n; ++i) {
    high = std::max(high, src[i]);
    low = std::min(low, src[i]);
  }
  if (gain < 0.5f) {
    const int16_t g = static_cast<int16_t>(std::min(Round(gain * 65536.0f), 32767));
    for (size_t i = 0; i < n; ++i)
      acc[i] += static_cast<int16_t>((static_cast<int32_t>(src[i]) * g) >> 16);
    return std::max((high * g) >> 16, -((low * g) >> 16));
  }
  const int16_t g = static_cast<int16_t>(std::max(Round((gain - 1.0f) * 65536.0f), -32768));
  for (size_t i = 0; i < n; ++i)
    acc[i] += static_cast<int16_t>(src[i] +
                                   static_cast<int16_t>((static_cast<int32_t>(src[i]) * g) >> 16));
  return std::max(high + ((high * g) >> 16), -(low + ((low * g) >> 16)));
}

// A steady gain from 1 to 2 in 1/16384 steps fits 16 bits, and a 16-bit by
// 16-bit product is what the vector units multiply fastest.
constexpr int kGainShift = 14;
constexpr float kGainOne = 1 << kGainShift;

MIX_LOOP int32_t AddFixedGain(int32_t* __restrict acc, const int16_t* __restrict src, size_t n,
                              int16_t gain) {
  constexpr int32_t kHalf = 1 << (kGainShift - 1);
  int16_t high = 0;
  int16_t low = 0;
  for (size_t i = 0; i < n; ++i) {
    acc[i] += (static_cast<int32_t>(src[i]) * gain + kHalf) >> kGainShift;
    high = std::max(high, src[i]);
    low = std::min(low, src[i]);
  }
  // Scaling keeps the order of the samples: the peak out is the peak in, scaled.
  return (PeakOfRange(high, low) * gain + kHalf) >> kGainShift;
}

// Adds `frames` frames of `src` under a gain that starts at `gain` and
// moves by `step` per frame. A steady gain takes a loop of its own, flat
// over the samples, so that it vectorises.
MIX_LOOP int32_t AddGained(int32_t* __restrict acc, const int16_t* __restrict src, size_t frames,
                           size_t ch, float gain, float step) {
  int32_t peak = 0;
  if (step == 0.0f && gain <= 1.0f) return AddGainBelowOne(acc, src, frames * ch, gain);
  if (step == 0.0f && gain * kGainOne < 32767.0f)
    return AddFixedGain(acc, src, frames * ch, static_cast<int16_t>(Round(gain * kGainOne)));
  if (step == 0.0f) {
    for (size_t i = 0; i < frames * ch; ++i) {
      const int32_t v = Round(static_cast<float>(src[i]) * gain);
      acc[i] += v;
      peak = std::max(peak, v < 0 ? -v : v);
    }
    return peak;
  }
  for (size_t f = 0; f < frames; ++f) {
    const float g = gain + step * static_cast<float>(f);
    for (size_t c = 0; c < ch; ++c) {
      const int32_t v = Round(static_cast<float>(src[f * ch + c]) * g);
      acc[f * ch + c] += v;
      peak = std::max(peak, v < 0 ? -v : v);
    }
  }
  return peak;
}

MIX_LOOP int32_t PeakOf(const int32_t* __restrict acc, size_t n) {
  int32_t peak = 0;
  for (size_t i = 0; i < n; ++i) peak = std::max(peak, acc[i] < 0 ? -acc[i] : acc[i]);
  return peak;
}

MIX_LOOP void Saturate(const int32_t* __restrict acc, int16_t* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = acc[i];
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
  }
}

// Saturate with the peak of what it takes, in one pass.
MIX_LOOP int32_t SaturatePeak(const int32_t* __restrict acc, int16_t* __restrict out, size_t n) {
  int32_t peak = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = acc[i];
    peak = std::max(peak, v < 0 ? -v : v);
    out[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
  }
  return peak;
}

}  // namespace

MixEngine::MixEngine(uint32_t rate, uint16_t channels, int noticeFd)
    : rate_(rate),
      channels_(channels),
      noticeFd_(noticeFd),
      levelRampFrames_(rate / 100),
      limiter_(rate, channels),
      overflow_(std::make_unique<std::atomic<uint32_t>[]>(kWindowCount)) {}

bool MixEngine::Send(const MixCommand& command) {
  if (!commands_.Push(command)) return false;
  ++sent_;
  if (command.kind == MixCommand::Kind::Play) {
    if (command.flags & PlayLruChannel)
      ++lruPlaysSent_;
    else if (command.channel >= 0 && command.channel < MixChannelCount)
      ++playsSentTo_[command.channel];
  }
  return true;
}

bool MixEngine::PlayFits(const MixCommand& play, uint8_t openMask) const {
  if (play.flags & PlayClearQueue) return true;
  // Read in this order, each counter no newer than the next: an LRU play the
  // renderer has placed is then counted either where it went or as still on
  // its way (against every channel), and a play counted as gone was counted
  // as sent.
  const uint64_t lruInFlight = lruPlaysSent_ - lruPlaysApplied_.load(std::memory_order_acquire);
  const auto fits = [&](int c) {
    const uint64_t entered = playsSentTo_[c] + lruPlaysEntered_[c].load(std::memory_order_acquire);
    const uint64_t left = playsLeft_[c].load(std::memory_order_acquire);
    return entered + lruInFlight - left < kQueueDepth;
  };
  if (play.flags & PlayLruChannel) {
    for (int c = 0; c < MixChannelCount; ++c)
      if ((openMask & (1u << c)) && !fits(c)) return false;
    return true;
  }
  return play.channel >= 0 && play.channel < MixChannelCount && fits(play.channel);
}

void MixEngine::CountLeft(int c, uint64_t n) {
  if (n == 0) return;
  playsLeft_[c].store(playsLeft_[c].load(std::memory_order_relaxed) + n, std::memory_order_release);
}

bool MixEngine::TakeNotice(EndNotice& notice) {
  if (drainNext_ == kWindowCount && drainLeft_ == 0) {
    if (notices_.Pop(notice)) return true;
    // Cleared before the table is read: an end counted after this point
    // sets it again and is taken next time.
    if (!overflowed_.exchange(false, std::memory_order_acq_rel)) return false;
    drainNext_ = 0;
  }
  while (drainLeft_ == 0) {
    if (drainNext_ == kWindowCount) return TakeNotice(notice);
    drainLeft_ = overflow_[drainNext_].exchange(0, std::memory_order_acq_rel);
    drainWindow_ = static_cast<MixWindowHandle>(drainNext_++);
  }
  --drainLeft_;
  notice = {drainWindow_, WaveDoneMessage};
  return true;
}

void MixEngine::ApplyCommands() {
  MixCommand command;
  uint64_t applied = applied_.load(std::memory_order_relaxed);
  const uint64_t before = applied;
  while (commands_.Pop(command)) {
    Apply(command);
    ++applied;
  }
  if (applied != before) {
    applied_.store(applied, std::memory_order_release);
    // The marks before this point would replay a past without these.
    commandsAt_ = rendered_;
    markCount_ = 0;
    // A stopped or offline output applies commands without rendering; what
    // they cut must show at once.
    PublishProgress();
  }
}

void MixEngine::Apply(const MixCommand& command) {
  switch (command.kind) {
    case MixCommand::Kind::Play:
      ApplyPlay(command);
      break;
    case MixCommand::Kind::Flush:
      for (int c = 0; c < MixChannelCount; ++c)
        if (command.mask & (1u << c)) CutAll(channelState_[c], clock_);
      break;
    case MixCommand::Kind::OpenChannels:
      for (int c = 0; c < MixChannelCount; ++c)
        if (command.mask & (1u << c)) channelState_[c].open = true;
      break;
    case MixCommand::Kind::CloseChannels:
      for (int c = 0; c < MixChannelCount; ++c) {
        if (!(command.mask & (1u << c))) continue;
        CutAll(channelState_[c], clock_);
        channelState_[c].open = false;
      }
      break;
    case MixCommand::Kind::Hold:
      // Silence needs no fade, and a play not yet heard starts on its first
      // frame: the gate shuts or opens at once then. A ramp reversed midway
      // goes on from the level reached; one reversed before it began is
      // already at its end.
      if (!Sounding()) {
        gate_ = Gate::Closed;
      } else if (gate_ == Gate::Open || gate_ == Gate::Opening) {
        gatePos_ = gate_ == Gate::Opening ? kRampFrames - gatePos_ : 0;
        gate_ = gatePos_ == kRampFrames ? Gate::Closed : Gate::Closing;
      }
      break;
    case MixCommand::Kind::Release:
      if (!Sounding()) {
        gate_ = Gate::Open;
      } else if (gate_ == Gate::Closed || gate_ == Gate::Closing) {
        gatePos_ = gate_ == Gate::Closing ? kRampFrames - gatePos_ : 0;
        gate_ = gatePos_ == kRampFrames ? Gate::Open : Gate::Opening;
      }
      break;
    case MixCommand::Kind::CutWave:
      for (Channel& channel : channelState_) {
        // Queued plays of the wave go silently; the others keep their order.
        size_t kept = 0;
        for (size_t i = 1; i < channel.count; ++i) {
          const PlayEntry& entry = channel.queue[(channel.head + i) % kQueueDepth];
          if (entry.wave != command.wave)
            channel.queue[(channel.head + 1 + kept++) % kQueueDepth] = entry;
        }
        if (channel.count > 0) {
          CountLeft(IndexOf(channel), channel.count - 1 - kept);
          channel.count = 1 + kept;
        }
        if (channel.count > 0 && channel.Current().wave == command.wave)
          CutCurrent(channel, clock_);
      }
      break;
    case MixCommand::Kind::WaveLevel:
    case MixCommand::Kind::ChannelLevel:
    case MixCommand::Kind::MasterLevel:
    case MixCommand::Kind::Fade:
    case MixCommand::Kind::Limiter:
      ApplyLevel(command);
      break;
  }
}

void MixEngine::ApplyLevel(const MixCommand& command) {
  // What is heard moves over the level ramp; what is not heard yet starts
  // at its new level at once.
  const auto moveTo = [this](LevelRamp& level, float gain, bool heard) {
    if (heard)
      level.RampTo(gain, levelRampFrames_);
    else
      level.Reset(gain);
  };
  switch (command.kind) {
    case MixCommand::Kind::WaveLevel:
      for (Channel& channel : channelState_)
        for (size_t i = 0; i < channel.count; ++i) {
          PlayEntry& entry = channel.queue[(channel.head + i) % kQueueDepth];
          if (entry.wave == command.wave) moveTo(entry.level, command.gain, entry.heard);
        }
      break;
    case MixCommand::Kind::ChannelLevel:
      for (int c = 0; c < MixChannelCount; ++c) {
        if (!(command.mask & (1u << c))) continue;
        Channel& channel = channelState_[c];
        channel.setGain = command.gain;
        channel.fadeToOff = false;
        moveTo(channel.level, command.gain, channel.count != 0 && channel.Current().heard);
      }
      break;
    case MixCommand::Kind::MasterLevel:
      moveTo(master_, command.gain, Sounding());
      break;
    case MixCommand::Kind::Fade:
      for (int c = 0; c < MixChannelCount; ++c) {
        Channel& channel = channelState_[c];
        // A channel that does not sound has nothing to fade.
        if (!(command.mask & (1u << c)) || channel.count == 0) continue;
        if (command.gain == 0.0f) {
          if (command.frames == 0) {
            CutAll(channel, clock_);
            continue;
          }
          channel.fadeToOff = true;
          channel.level.FadeTo(0.0f, command.frames);
        } else {
          channel.setGain = command.gain;
          channel.fadeToOff = false;
          if (command.frames == 0)
            moveTo(channel.level, command.gain, channel.Current().heard);
          else
            channel.level.FadeTo(command.gain, command.frames);
        }
      }
      break;
    case MixCommand::Kind::Limiter:
      limiter_.SetOn(command.flags != 0);
      break;
    default:
      break;
  }
}

void MixEngine::ApplyPlay(const MixCommand& command) {
  const bool lru = (command.flags & PlayLruChannel) != 0;
  int target = command.channel;
  if (lru) {
    target = ChooseLeastRecentlyUsed();
    if (target >= 0)
      lruPlaysEntered_[target].store(lruPlaysEntered_[target].load(std::memory_order_relaxed) + 1,
                                     std::memory_order_release);
    lruPlaysApplied_.store(lruPlaysApplied_.load(std::memory_order_relaxed) + 1,
                           std::memory_order_release);
  }
  if (target < 0 || target >= MixChannelCount) return;
  Channel& channel = channelState_[target];
  // A play that does not get in leaves at once, so the counts stay even.
  if (!channel.open) return CountLeft(target, 1);
  // PlayHighPriority asks for the play to start in the next buffer mixed
  // rather than after audio already prepared ahead. This engine mixes each
  // buffer just in time, so every play starts there and the flag needs no
  // handling of its own; a look-ahead mixer would have to honour it here.
  if (command.flags & PlayClearQueue) CutAll(channel, clock_);
  // The UI thread refuses a play that could find the queue full (PlayFits),
  // so this drop does not happen; it stays as the renderer's own guard.
  if (channel.count == kQueueDepth) return CountLeft(target, 1);
  PlayEntry& entry = channel.queue[(channel.head + channel.count) % kQueueDepth];
  entry = command.play;
  entry.position = 0;
  entry.heard = false;
  entry.loopsQueued = entry.loopsLeft;
  if (channel.count++ == 0) channel.startedAt = clock_;
}

int MixEngine::ChooseLeastRecentlyUsed() const {
  // An idle channel first, the one idle longest; else the one whose current
  // play started longest ago. Ties go to the lowest channel.
  int best = -1;
  bool bestIdle = false;
  uint64_t bestTime = 0;
  for (int c = 0; c < MixChannelCount; ++c) {
    const Channel& channel = channelState_[c];
    if (!channel.open) continue;
    const bool idle = channel.count == 0;
    const uint64_t time = idle ? channel.idleSince : channel.startedAt;
    if (best < 0 || (idle && !bestIdle) || (idle == bestIdle && time < bestTime)) {
      best = c;
      bestIdle = idle;
      bestTime = time;
    }
  }
  return best;
}

void MixEngine::FadeIntoTail(Channel& channel, const PlayEntry& play) {
  // A play cut before any of it was mixed was never heard: nothing to fade.
  if (!play.heard) return;
  // The cut starts from the level the play is heard at; at unity the
  // integer weights alone keep the existing sums exact.
  const float level = play.level.Gain() * channel.level.Gain() * master_.Gain();
  if (level == 0.0f) return;
  // Keep what is left of an earlier fade, then add this play's next
  // kRampFrames frames under a falling gain, following its repeats.
  std::array<int32_t, kRampFrames * 2> tail{};
  const size_t ch = channels_;
  for (size_t i = 0; i < channel.tailLen; ++i)
    for (size_t k = 0; k < ch; ++k) tail[i * ch + k] = channel.tail[(channel.tailPos + i) * ch + k];
  uint32_t position = play.position;
  uint16_t loops = play.loopsLeft;
  for (uint32_t i = 0; i < kRampFrames; ++i) {
    if (position == play.frames) {
      if (loops == 0) break;
      if (loops != kLoopForever) --loops;
      position = 0;
    }
    const int32_t gain = static_cast<int32_t>(kRampFrames - i);
    const int16_t* frame = play.samples + static_cast<size_t>(position) * ch;
    if (level == 1.0f) {
      for (size_t k = 0; k < ch; ++k)
        tail[i * ch + k] += frame[k] * gain / static_cast<int32_t>(kRampFrames);
    } else {
      const float weight = level * static_cast<float>(gain) / static_cast<float>(kRampFrames);
      for (size_t k = 0; k < ch; ++k)
        tail[i * ch + k] += Round(static_cast<float>(frame[k]) * weight);
    }
    ++position;
  }
  channel.tail = tail;
  channel.tailPos = 0;
  channel.tailLen = kRampFrames;
}

void MixEngine::PopCurrent(Channel& channel, uint64_t now) {
  channel.head = (channel.head + 1) % kQueueDepth;
  --channel.count;
  CountLeft(IndexOf(channel), 1);
  if (channel.count == 0) {
    channel.idleSince = now;
    SettleLevel(channel);
  } else {
    channel.startedAt = now;
  }
}

void MixEngine::SettleLevel(Channel& channel) {
  if (!channel.level.Moving() && !channel.fadeToOff) return;
  channel.level.Reset(channel.setGain);
  channel.fadeToOff = false;
}

bool MixEngine::EndFadeToOff(Channel& channel, uint64_t now) {
  if (!channel.fadeToOff || channel.level.Moving()) return false;
  // The fade has brought the gain down to 0 on its last frame: this cut is
  // silent (it leaves no tail), and it drops the queue as QUIET! does,
  // without notices.
  CutAll(channel, now);
  return true;
}

void MixEngine::CutCurrent(Channel& channel, uint64_t now) {
  FadeIntoTail(channel, channel.Current());
  PopCurrent(channel, now);
}

void MixEngine::CutAll(Channel& channel, uint64_t now) {
  if (channel.count == 0) return;
  FadeIntoTail(channel, channel.Current());
  CountLeft(IndexOf(channel), channel.count);
  channel.head = 0;
  channel.count = 0;
  channel.idleSince = now;
  SettleLevel(channel);
}

void MixEngine::MixTail(Channel& channel, int32_t* acc, size_t frames) {
  const size_t n = std::min<size_t>(frames, channel.tailLen);
  const size_t ch = channels_;
  const int32_t* src = channel.tail.data() + static_cast<size_t>(channel.tailPos) * ch;
  for (size_t i = 0; i < n * ch; ++i) {
    acc[i] += src[i];
    channel.peak = std::max(channel.peak, std::abs(src[i]));
  }
  channel.tailPos += static_cast<uint32_t>(n);
  channel.tailLen -= static_cast<uint32_t>(n);
}

void MixEngine::MixChannel(Channel& channel, int32_t* acc, size_t frames, uint64_t start) {
  const size_t ch = channels_;
  size_t done = 0;
  while (done < frames && channel.count > 0) {
    if (EndFadeToOff(channel, start + done)) break;
    PlayEntry& play = channel.Current();
    size_t n = std::min<size_t>(frames - done, play.frames - play.position);
    const int16_t* src = play.samples + static_cast<size_t>(play.position) * ch;
    int32_t peak;
    if (play.level.Unity() && channel.level.Unity() && chunkMasterUnity_) {
      if (metering_) {
        peak = AddSamplesPeak(acc + done * ch, src, n * ch);
      } else {
        AddSamples(acc + done * ch, src, n * ch);
        peak = 0;
      }
    } else {
      // A moving gain is followed in short straight stretches that end
      // where a ramp or a fade does. The master's is folded in here, so
      // that it costs no pass of its own over the sum.
      for (const LevelRamp* level : {&play.level, &channel.level})
        if (level->Moving()) n = std::min<size_t>({n, kSegmentFrames, level->FramesLeft()});
      const float masterFrom = chunkMasterFrom_ + chunkMasterStep_ * static_cast<float>(done);
      const float masterTo = masterFrom + chunkMasterStep_ * static_cast<float>(n);
      const float from = play.level.Gain() * channel.level.Gain() * masterFrom;
      const float to = play.level.Advance(static_cast<uint32_t>(n)) *
                       channel.level.Advance(static_cast<uint32_t>(n)) * masterTo;
      peak = AddGained(acc + done * ch, src, n, ch, from, (to - from) / static_cast<float>(n));
    }
    channel.peak = std::max(channel.peak, peak);
    play.heard = true;
    play.position += static_cast<uint32_t>(n);
    done += n;
    if (play.position < play.frames) continue;
    if (play.loopsLeft != 0) {
      // Repeats are sample-exact: the first frame follows the last at once.
      if (play.loopsLeft != kLoopForever) --play.loopsLeft;
      play.position = 0;
      continue;
    }
    if (play.notifyWindow != 0) {
      const EndNotice notice{play.notifyWindow, WaveDoneMessage};
      // The table holds every end a buffer can have; should it ever be
      // full, the notice leaves early rather than being lost.
      if (bufferNoticeCount_ < bufferNotices_.size()) {
        bufferNotices_[bufferNoticeCount_++] = {start + done, notice};
      } else {
        Emit(notice);
        releasedEnd_ = rendered_;
      }
    }
    // The next queued play starts on the very next frame.
    PopCurrent(channel, start + done);
  }
  EndFadeToOff(channel, start + done);
}

void MixEngine::Render(int16_t* out, size_t frames) {
  if (rendered_ >= commandsFrom_) {
    // Past the stretch a rewind renders again: what left of it already
    // has been met again.
    skipHeld_ = 0;
    ApplyCommands();
  }
  if (keepMarks_) TakeMark();
  MixFrames(out, frames);
}

void MixEngine::MixFrames(int16_t* out, size_t frames) {
  const size_t ch = channels_;
  rendered_ += frames;
  if (gate_ == Gate::Closed) {
    std::fill(out, out + frames * ch, int16_t{0});
    // The output is about to stop: what ended before the fade is heard by
    // the time it is silent.
    ReleaseHeard(true);
    heldFrames_.fetch_add(frames, std::memory_order_release);
    held_.Raise();
    PublishProgress();
    PublishMeters(true);
    return;
  }
  for (Channel& channel : channelState_) channel.peak = 0;
  masterPeak_ = 0;
  limiterLowest_ = 1.0f;
  // After a rewind the clock can stand before the last read.
  metering_ = clock_ <= meterReadAt_.load(std::memory_order_relaxed) + rate_;
  size_t done = 0;
  while (done < frames) {
    size_t n = std::min(frames - done, kChunkFrames);
    // The master moves in straight stretches too, one per pass.
    chunkMasterUnity_ = master_.Unity();
    if (master_.Moving()) n = std::min<size_t>({n, kSegmentFrames, master_.FramesLeft()});
    chunkMasterFrom_ = master_.Gain();
    chunkMasterStep_ =
        (master_.Advance(static_cast<uint32_t>(n)) - chunkMasterFrom_) / static_cast<float>(n);
    int32_t* acc = acc_.data();
    std::fill(acc, acc + n * ch, 0);
    for (Channel& channel : channelState_) {
      if (channel.tailLen != 0) MixTail(channel, acc, n);
      if (channel.count != 0) MixChannel(channel, acc, n, clock_ + done);
    }
    int16_t* to = out + done * ch;
    if (limiter_.Bypassed() && gate_ == Gate::Open && !metering_) {
      Saturate(acc, to, n * ch);
    } else if (limiter_.Bypassed() && gate_ == Gate::Open) {
      masterPeak_ = std::max(masterPeak_, SaturatePeak(acc, to, n * ch));
    } else {
      masterPeak_ = std::max(masterPeak_, PeakOf(acc, n * ch));
      if (!limiter_.Bypassed()) limiterLowest_ = std::min(limiterLowest_, limiter_.Process(acc, n));
      if (gate_ != Gate::Open) RampGate(acc, n);
      Saturate(acc, to, n * ch);
    }
    done += n;
  }
  clock_ += frames;
  PublishProgress();
  PublishMeters(!metering_);
  if (bufferNoticeCount_ != 0) PostNotices();
  if (heldCount_ != 0) ReleaseHeard(false);
}

void MixEngine::ReleaseHeldNotices() { ReleaseHeard(true); }

void MixEngine::ReleaseHeard(bool all) {
  size_t left = 0;
  while (heldCount_ != 0 && (all || heldNotices_[heldHead_].frame <= clock_)) {
    releasedEnd_ = std::max(releasedEnd_, heldNotices_[heldHead_].end + 1);
    Emit(heldNotices_[heldHead_].notice);
    heldHead_ = (heldHead_ + 1) % heldNotices_.size();
    --heldCount_;
    ++left;
  }
  if (left != 0 && noticeFd_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(noticeFd_, &one, sizeof one);
  }
}

bool MixEngine::WaitHeldFrames(uint64_t frames, WakeSignal::Clock::time_point deadline) {
  for (;;) {
    const uint32_t epoch = held_.Epoch();
    if (HeldFrames() >= frames) return true;
    if (WakeSignal::Clock::now() >= deadline) return false;
    held_.WaitPast(epoch, deadline);
  }
}

bool MixEngine::Sounding() const {
  for (const Channel& channel : channelState_) {
    if (channel.tailLen != 0) return true;
    if (channel.count != 0 && channel.queue[channel.head].heard) return true;
  }
  return false;
}

bool MixEngine::Idle() {
  ApplyCommands();
  if (heldCount_ != 0) return false;
  if (gate_ == Gate::Closing || gate_ == Gate::Opening) return false;
  for (const Channel& channel : channelState_)
    if (channel.count != 0 || channel.tailLen != 0) return false;
  // The meters must not show the last sound while nothing renders.
  PublishMeters(true);
  return true;
}

void MixEngine::FadeIn() {
  fadeIns_.fetch_add(1, std::memory_order_relaxed);
  if (gate_ != Gate::Open) return;
  // Like a command, this changes what the marks before it would replay.
  commandsAt_ = rendered_;
  markCount_ = 0;
  gate_ = Gate::Opening;
  gatePos_ = 0;
}

void MixEngine::RampGate(int32_t* acc, size_t n) {
  const size_t ch = channels_;
  for (size_t f = 0; f < n; ++f) {
    int32_t gain;  // out of kRampFrames
    if (gate_ == Gate::Closed) {
      gain = 0;
    } else if (gate_ == Gate::Open) {
      gain = kRampFrames;
    } else {
      const int32_t step = static_cast<int32_t>(gatePos_);
      gain = gate_ == Gate::Closing ? static_cast<int32_t>(kRampFrames) - step : step;
      if (++gatePos_ == kRampFrames) gate_ = gate_ == Gate::Closing ? Gate::Closed : Gate::Open;
    }
    for (size_t c = 0; c < ch; ++c) {
      int32_t& v = acc[f * ch + c];
      v = static_cast<int32_t>(static_cast<int64_t>(v) * gain / static_cast<int32_t>(kRampFrames));
    }
  }
}

void MixEngine::PublishMeters(bool silent) {
  clockOut_.store(clock_, std::memory_order_relaxed);
  for (int c = 0; c < MixChannelCount; ++c)
    channelPeaks_[c].store(silent ? 0 : channelState_[c].peak, std::memory_order_relaxed);
  masterPeakOut_.store(silent ? 0 : masterPeak_, std::memory_order_relaxed);
  limiterGainOut_.store(silent ? 1.0f : limiterLowest_, std::memory_order_relaxed);
}

void MixEngine::ReadMeters(MixMeters* meters) {
  // Keeps the renderer measuring for a second more.
  meterReadAt_.store(clockOut_.load(std::memory_order_relaxed), std::memory_order_relaxed);
  constexpr float kFullScale = 32768.0f;
  for (int c = 0; c < MixChannelCount; ++c)
    meters->Channel[c] =
        static_cast<float>(channelPeaks_[c].load(std::memory_order_relaxed)) / kFullScale;
  meters->Master = static_cast<float>(masterPeakOut_.load(std::memory_order_relaxed)) / kFullScale;
  meters->LimiterGain = limiterGainOut_.load(std::memory_order_relaxed);
  meters->Fading = fadingOut_.load(std::memory_order_relaxed);
}

void MixEngine::PublishProgress() {
  uint8_t fading = 0;
  for (int c = 0; c < MixChannelCount; ++c)
    if (channelState_[c].level.Fading()) fading |= static_cast<uint8_t>(1u << c);
  fadingOut_.store(fading, std::memory_order_relaxed);
  for (int c = 0; c < MixChannelCount; ++c) {
    Channel& channel = channelState_[c];
    uint64_t packed = 0;
    if (channel.count != 0) {
      const PlayEntry& play = channel.Current();
      packed = (static_cast<uint64_t>(play.wave) << 32) | play.position;
    }
    progress_[c].store(packed, std::memory_order_release);
  }
}

void MixEngine::Progress(int channel, MixWaveHandle* wave, uint32_t* position) const {
  const uint64_t packed = progress_[channel].load(std::memory_order_acquire);
  *wave = static_cast<MixWaveHandle>(packed >> 32);
  *position = static_cast<uint32_t>(packed);
}

void MixEngine::PostNotices() {
  // Channels are mixed one after another, so their ends come out of frame
  // order; a stable insertion sort (a handful of entries) restores it.
  for (size_t i = 1; i < bufferNoticeCount_; ++i) {
    const TimedNotice item = bufferNotices_[i];
    size_t j = i;
    for (; j > 0 && bufferNotices_[j - 1].frame > item.frame; --j)
      bufferNotices_[j] = bufferNotices_[j - 1];
    bufferNotices_[j] = item;
  }
  // The buffer holding the last frame of each play is complete and about to
  // be handed over: each notice waits until that frame is heard. Should the
  // wait fill up, the oldest leaves early rather than being lost.
  for (size_t i = 0; i < bufferNoticeCount_; ++i) {
    // Rendered again after a rewind, and already gone to the UI thread.
    if (skipHeld_ != 0) {
      --skipHeld_;
      ++heldAppended_;
      continue;
    }
    if (heldCount_ == heldNotices_.size()) {
      releasedEnd_ = std::max(releasedEnd_, heldNotices_[heldHead_].end + 1);
      Emit(heldNotices_[heldHead_].notice);
      heldHead_ = (heldHead_ + 1) % heldNotices_.size();
      --heldCount_;
    }
    TimedNotice item = bufferNotices_[i];
    // The buffer is complete: Rendered() and the clock stand as far apart
    // as they did at each of its frames.
    item.end = item.frame + (rendered_ - clock_);
    item.frame += heardDelay_;
    ++heldAppended_;
    heldNotices_[(heldHead_ + heldCount_) % heldNotices_.size()] = item;
    ++heldCount_;
  }
  bufferNoticeCount_ = 0;
}

void MixEngine::Emit(const EndNotice& notice) {
  // Once one notice is counted in the table, the later ones follow it there
  // until the UI thread has drained it, so none overtakes an earlier one in
  // the ring.
  if (!overflowed_.load(std::memory_order_acquire) && notices_.Push(notice)) return;
  overflow_[notice.window].fetch_add(1, std::memory_order_relaxed);
  overflowed_.store(true, std::memory_order_release);
}

}  // namespace mixcore
