// The mixing engine of one session: eight channels, each with its current
// play and the plays queued behind it, mixed into 16-bit frames.
//
// Threads: as the glossary in AudioOutput.h names them. Send, SentCount,
// PlayFits and TakeNotice belong to the UI thread; Render, ApplyCommands and
// the other calls marked "Renderer" belong to the renderer.
// Render touches only memory allocated at construction and the samples of
// waves whose plays it holds; it never allocates or locks. Its only system
// calls are the two wakes the glossary allows: a write() on the notice
// eventfd when notices leave, and a futex wake for a waiter on held frames.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "LevelRamp.h"
#include "Limiter.h"
#include "MixCommand.h"
#include "SpscRing.h"
#include "WakeSignal.h"
#include "mixer.h"

namespace mixcore {

// An end-of-play notice, as it leaves the renderer.
struct EndNotice {
  MixWindowHandle window = 0;
  uint16_t message = 0;
};

class MixEngine {
 public:
  static constexpr uint32_t kRampFrames = 64;  // length of the fade of a cut
  static constexpr size_t kQueueDepth = 64;    // plays per channel, current included
  static constexpr size_t kChunkFrames = 512;  // frames mixed per pass
  // Longest stretch over which a moving gain is interpolated linearly.
  static constexpr uint32_t kSegmentFrames = 64;
  static constexpr size_t kCommandCapacity = 1024;
  static constexpr size_t kNoticeCapacity = 256;
  // Commands take effect only at the start of a buffer and each end pops a
  // queued play, so no buffer can hold more ends than the queues hold plays.
  static constexpr size_t kBufferNoticeCapacity = kQueueDepth * MixChannelCount;
  // Ends rendered but not heard yet: a few buffers' worth at the most.
  static constexpr size_t kHeldNoticeCapacity = 1024;

  // `noticeFd`: an eventfd written once per buffer in which a play ended
  // with a notice; -1 for none.
  MixEngine(uint32_t rate, uint16_t channels, int noticeFd);

  MixEngine(const MixEngine&) = delete;
  MixEngine& operator=(const MixEngine&) = delete;

  // Any thread: fixed for the engine's life.
  uint32_t Rate() const { return rate_; }
  uint16_t Channels() const { return channels_; }

  // UI thread. Hands a command to the renderer; false when the command ring
  // is full (nothing sent). A play sent counts against its channel's room.
  bool Send(const MixCommand& command);
  // UI thread. False when the renderer could find the play's queue full when
  // it applies it, so that the play would be dropped: judged from the plays
  // sent minus those the renderer has reported gone, which bounds the queue
  // from above. A PlayLruChannel play needs room on every channel of
  // `openMask` (the channels open once the commands sent so far apply); a
  // PlayClearQueue play always fits.
  bool PlayFits(const MixCommand& play, uint8_t openMask) const;
  // UI thread. Commands sent so far.
  uint64_t SentCount() const { return sent_; }
  // Any thread. Commands the renderer has applied so far; once it reaches n,
  // the renderer has acted on the first n commands sent.
  uint64_t AppliedCount() const { return applied_.load(std::memory_order_acquire); }
  // UI thread. The oldest notice not yet taken; false when there is none.
  // None is ever lost: every end yields one notice. Ends beyond what the
  // notice ring holds before the UI thread takes them are counted per window
  // and come after the notices already in the ring, grouped by window in
  // window order (so their order across windows is lost, their number is
  // not). The timed loop only needs a notice after each end of its play,
  // which this keeps.
  bool TakeNotice(EndNotice& notice);

  // Renderer. Applies every command sent so far.
  void ApplyCommands();
  // Renderer. Applies the commands sent so far, then mixes `frames` frames
  // into `out` (interleaved, Channels() samples per frame).
  void Render(int16_t* out, size_t frames);
  // Renderer. Frames rendered since the engine was made.
  uint64_t Clock() const { return clock_; }
  // Renderer. How many frames pass between rendering a frame and hearing
  // it, for the buffers rendered from now on (0 at first: heard at once).
  // A play's end-of-play notice leaves once that many frames more have been
  // rendered after its last frame, so that it reaches the window when the
  // last frame is heard.
  void SetHeardDelay(uint32_t frames) {
    heardDelay_ = frames;
    heardDelayShown_.store(frames, std::memory_order_relaxed);
  }
  // Any thread. The heard delay last set, as SetHeardDelay left it.
  uint32_t HeardDelay() const { return heardDelayShown_.load(std::memory_order_relaxed); }
  // Renderer. Hands every notice still waiting to be heard to the UI thread
  // now, in order: the output stops, so no later frame will be heard.
  void ReleaseHeldNotices();

  // Any thread. Frames of silence rendered while held (after a Hold's fade).
  // A Rewind may step it back to a mark's; waiters check it again.
  uint64_t HeldFrames() const { return heldFrames_.load(std::memory_order_acquire); }
  // Any thread but the renderer. Sleeps until HeldFrames() reaches `frames`
  // or `deadline` passes; true when it reached them.
  bool WaitHeldFrames(uint64_t frames, WakeSignal::Clock::time_point deadline);

  // Renderer. Applies the commands sent so far; then true when rendering
  // would give nothing but silence and no notice waits to be heard: no
  // channel plays or fades and the output gate is not ramping. Skipping such frames changes nothing that
  // is rendered later, so an output may stop rendering until the next
  // command arrives.
  bool Idle();
  // Renderer. Fades the output in from silence over one ramp, as after a
  // gap in which the device heard nothing; a held output stays held.
  void FadeIn();
  // Any thread. How many times FadeIn was called: the outputs' tests tell
  // by it whether a device that came back faded in.
  uint32_t FadeInCount() const { return fadeIns_.load(std::memory_order_relaxed); }

  // Any thread. What `channel` sounded when the renderer last published it
  // (after each buffer, and after commands applied outside a buffer): the
  // current play's wave, 0 while idle, and the next frame of its current
  // pass. The pair is read as one, never torn.
  void Progress(int channel, MixWaveHandle* wave, uint32_t* position) const;

  // Any one thread at a time (the UI thread). The meters as the renderer
  // last published them: the peak of the last buffer rendered per channel
  // (after its level) and for the master (after its level, before the
  // limiter and saturation), the lowest gain the limiter applied in it, and
  // which channels fade. All 0 (gain 1) once the engine is idle. Plain
  // atomic loads and one store: reading never wakes the renderer. The
  // renderer measures the peaks only while the meters are read, until a
  // second after the last read; the first read after a longer pause shows
  // 0, and the next one the peaks.
  void ReadMeters(MixMeters* meters);

  // ---- Going back into what was rendered (MixEngineRewind.cpp) ----
  // An output that keeps what it wrote ahead of the listener can have a
  // command heard before that stretch plays out: it takes the engine back to
  // a frame inside it and renders from there again, the command applied.
  // The engine keeps a mark of its mixing state at the start of every Render
  // while marks are kept; a mark is about a kilobyte copied, no sample.
  // Commands change what the marks before them would replay, so applying any
  // command drops the older marks.
  static constexpr size_t kMarkCapacity = 128;
  // Renderer. Frames handed out by Render since the engine was made (Clock
  // stands still while the output gate is closed; this does not).
  uint64_t Rendered() const { return rendered_; }
  // Renderer. Starts (true) or ends keeping marks; ending drops them.
  void KeepMarks(bool keep);
  // Renderer. True when commands wait that the next Render would apply.
  bool CommandsWaiting() const { return !commands_.Empty(); }
  // Renderer. The earliest Rendered() frame Rewind can go back to: none
  // before the last commands applied, the oldest mark kept, or the last
  // frame of a play whose end notice has already left.
  uint64_t RewindFloor() const;
  // Renderer. Takes the engine back to the mark at or before Rendered()
  // frame `frame`, between RewindFloor() and Rendered(), as if it had not
  // rendered past it: plays, levels, fades, the limiter, the gate, the held
  // notices and the counts the UI thread reads are as they were there, and
  // Rendered() is the mark's frame. Renders from there up to `frame` apply
  // no command (the caller splits a render at `frame`) and give the frames
  // written there before, but for how a moving gain was split into
  // straight stretches; the first Render at `frame` applies the waiting
  // commands. So the caller writes the frames from the mark on again, and
  // the stream holds exactly what a render that met the commands at
  // `frame` gives. False, changing nothing, for a frame out of range.
  bool Rewind(uint64_t frame);

 private:
  struct Channel {
    bool open = false;
    std::array<PlayEntry, kQueueDepth> queue{};  // ring: current play at `head`
    size_t head = 0;
    size_t count = 0;
    uint64_t startedAt = 0;  // when the current play began (engine clock)
    uint64_t idleSince = 0;  // when the channel last fell idle
    // The fading remainder of cut plays, already weighted by the ramp.
    std::array<int32_t, kRampFrames * 2> tail{};
    uint32_t tailPos = 0;
    uint32_t tailLen = 0;
    // The channel's gain as heard now, and the level it was set to: where a
    // ramp or a fade to a level ends, and where a fade to silence returns
    // to once it has cut the channel.
    LevelRamp level;
    float setGain = 1.0f;
    bool fadeToOff = false;  // `level` fades to silence; the channel is cut at its end
    int32_t peak = 0;        // largest magnitude mixed in the current buffer

    PlayEntry& Current() { return queue[head]; }
  };

  void Apply(const MixCommand& command);
  void ApplyPlay(const MixCommand& command);
  int ChooseLeastRecentlyUsed() const;
  // Drops the current play with a fade (no notice) and starts the next one.
  void CutCurrent(Channel& channel, uint64_t now);
  void CutAll(Channel& channel, uint64_t now);
  void PopCurrent(Channel& channel, uint64_t now);
  // The channel falls silent: whatever its level was doing, it is at the
  // level it was set to from now on.
  void SettleLevel(Channel& channel);
  // Cuts the channel once a fade to silence has run out; true when it did.
  bool EndFadeToOff(Channel& channel, uint64_t now);
  void ApplyLevel(const MixCommand& command);
  void FadeIntoTail(Channel& channel, const PlayEntry& play);
  void MixChannel(Channel& channel, int32_t* acc, size_t frames, uint64_t start);
  void MixTail(Channel& channel, int32_t* acc, size_t frames);
  void PostNotices();
  // Hands one notice to the UI thread: through the ring, or counted in the
  // overflow table once the ring is full and until the UI has drained it.
  void Emit(const EndNotice& notice);
  // Renderer. Publishes that `n` plays left channel `c`'s queue.
  void CountLeft(int c, uint64_t n);
  int IndexOf(const Channel& channel) const {
    return static_cast<int>(&channel - channelState_.data());
  }
  // Hands the held notices whose last frame is heard by now to Emit, and
  // wakes the UI thread when any left.
  void ReleaseHeard(bool all);
  // True when a play already heard or a cut's fade would be mixed now.
  bool Sounding() const;
  // Fades `n` frames of `acc` along the output gate's ramp.
  void RampGate(int32_t* acc, size_t n);
  void PublishProgress();
  // Publishes the meters of the buffer just rendered, or silence.
  void PublishMeters(bool silent);

  // Render without applying commands or taking a mark.
  void MixFrames(int16_t* out, size_t frames);
  void TakeMark();

  const uint32_t rate_;
  const uint16_t channels_;
  const int noticeFd_;

  SpscRing<MixCommand, kCommandCapacity> commands_;
  SpscRing<EndNotice, kNoticeCapacity> notices_;
  uint64_t sent_ = 0;                 // UI thread
  std::atomic<uint64_t> applied_{0};  // written by the renderer

  std::array<Channel, MixChannelCount> channelState_{};
  uint64_t clock_ = 0;
  // The ends met while mixing the current buffer, with the frame each fell
  // on; they leave in that order when the buffer is complete.
  struct TimedNotice {
    uint64_t frame;
    EndNotice notice;
    uint64_t end = 0;  // Rendered() at the play's last frame
  };
  std::array<TimedNotice, kBufferNoticeCapacity> bufferNotices_{};
  size_t bufferNoticeCount_ = 0;
  // Ends waiting to be heard, in the order they leave: a ring, with the
  // engine clock at which each is heard.
  std::array<TimedNotice, kHeldNoticeCapacity> heldNotices_{};
  size_t heldHead_ = 0;
  size_t heldCount_ = 0;
  uint32_t heardDelay_ = 0;
  std::atomic<uint32_t> heardDelayShown_{0};
  std::array<int32_t, kChunkFrames * 2> acc_{};
  const uint32_t levelRampFrames_;  // 10 ms: every change of a level takes this long
  // The master level; it scales each play as it is mixed, and within a
  // pass moves from chunkMasterFrom_ by chunkMasterStep_ per frame.
  LevelRamp master_;
  float chunkMasterFrom_ = 1.0f;
  float chunkMasterStep_ = 0.0f;
  bool chunkMasterUnity_ = true;
  Limiter limiter_;
  bool metering_ = true;        // the current buffer's peaks are measured
  int32_t masterPeak_ = 0;      // of the current buffer
  float limiterLowest_ = 1.0f;  // of the current buffer

  // The output gate: Hold closes it over one ramp, Release opens it again.
  // While closed nothing is mixed, so the plays keep their place.
  enum class Gate : uint8_t { Open, Closing, Closed, Opening };
  Gate gate_ = Gate::Open;
  uint32_t gatePos_ = 0;  // frames into the gate's ramp
  std::atomic<uint64_t> heldFrames_{0};
  std::atomic<uint32_t> fadeIns_{0};
  WakeSignal held_;  // raised with each held buffer

  // Room in the queues, as the UI thread bounds it. The UI counts the plays
  // it sends; the renderer counts the plays that leave each queue (ended,
  // cut, flushed, or refused on arrival) and where the PlayLruChannel plays
  // went. Each counter has one writer and grows, but for a Rewind, which
  // may set playsLeft_ back to a mark's and so only ever undercounts room.
  std::array<uint64_t, MixChannelCount> playsSentTo_{};  // UI thread
  uint64_t lruPlaysSent_ = 0;                            // UI thread
  std::array<std::atomic<uint64_t>, MixChannelCount> playsLeft_{};
  std::array<std::atomic<uint64_t>, MixChannelCount> lruPlaysEntered_{};
  std::atomic<uint64_t> lruPlaysApplied_{0};

  // Notices the ring had no room for: a count per window handle, allocated
  // at construction. `overflowed_` is set by the renderer after counting and
  // cleared by the UI thread before it drains the table.
  static constexpr size_t kWindowCount = 65536;
  std::unique_ptr<std::atomic<uint32_t>[]> overflow_;
  std::atomic<bool> overflowed_{false};
  size_t drainNext_ = kWindowCount;  // UI thread: next window to drain; kWindowCount = not draining
  uint32_t drainLeft_ = 0;           // UI thread: notices still to give for drainWindow_
  MixWindowHandle drainWindow_ = 0;

  // Per channel: wave handle in the high half, position in the low half.
  std::array<std::atomic<uint64_t>, MixChannelCount> progress_{};
  // The published meters: peaks in sample units (32768 = full scale).
  std::array<std::atomic<int32_t>, MixChannelCount> channelPeaks_{};
  std::atomic<int32_t> masterPeakOut_{0};
  std::atomic<float> limiterGainOut_{1.0f};
  std::atomic<uint8_t> fadingOut_{0};
  std::atomic<uint64_t> clockOut_{0};     // the engine clock at the last buffer published
  std::atomic<uint64_t> meterReadAt_{0};  // clockOut_ as the last read of the meters saw it
  static_assert(std::atomic<float>::is_always_lock_free, "the audio thread must not lock");

  // What Render changes between commands; the rest only commands change.
  struct ChannelMark {
    size_t head = 0;
    size_t count = 0;
    uint64_t startedAt = 0;
    uint64_t idleSince = 0;
    uint64_t left = 0;  // playsLeft_
    uint32_t tailPos = 0;
    uint32_t tailLen = 0;
    uint32_t position = 0;  // of the current play
    uint16_t loopsLeft = 0;
    bool heard = false;
    bool fadeToOff = false;
    LevelRamp playLevel;  // of the current play
    LevelRamp level;
  };
  struct Mark {
    uint64_t rendered = 0;
    uint64_t clock = 0;
    uint64_t heldFrames = 0;
    uint64_t heldAppended = 0;
    uint32_t heardDelay = 0;
    uint32_t gatePos = 0;
    Gate gate = Gate::Open;
    LevelRamp master;
    Limiter::State limiter;
    std::array<ChannelMark, MixChannelCount> channels{};
  };
  uint64_t rendered_ = 0;
  bool keepMarks_ = false;
  std::array<Mark, kMarkCapacity> marks_{};  // a ring, oldest at markHead_
  size_t markHead_ = 0;
  size_t markCount_ = 0;
  uint64_t commandsAt_ = 0;    // Rendered() when commands were last applied
  uint64_t heldAppended_ = 0;  // notices ever put in heldNotices_
  uint64_t skipHeld_ = 0;      // notices a re-render makes again that already left
  uint64_t releasedEnd_ = 0;   // past the last frame of the plays whose notices left
  uint64_t commandsFrom_ = 0;  // Render applies no command before this Rendered() frame
  static_assert(std::atomic<uint64_t>::is_always_lock_free, "the audio thread must not lock");
};

}  // namespace mixcore
