#include "SessionCore.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "OutputFactory.h"
#include "OutputReport.h"
#include "PulseOutput.h"
#include "WaveReaper.h"

namespace mixcore {
SessionCore::SessionCore(MixSessionHandle handle, uint32_t rate, uint16_t channels,
                         MixOutputKind kind, int noticeFd)
    : handle_(handle),
      noticeFd_(noticeFd),
      engine_(rate, channels, noticeFd),
      cue_(rate, channels, kind, noticeFd) {
  output_ = MakeOutput(kind);
}

SessionCore::~SessionCore() {
  cue_.SetDevice(false, "");
  if (output_) output_->Stop();
  output_.reset();
  // Nothing renders any more: the waves' memory may go, off this thread.
  for (auto& [handle, wave] : waves_) WaveReaper::Instance().Dispose(std::move(wave));
  for (Released& released : released_) WaveReaper::Instance().Dispose(std::move(released.wave));
}

std::unique_ptr<AudioOutput> SessionCore::MakeOutput(MixOutputKind kind) {
  return mixcore::MakeOutput(kind, engine_, noticeFd_);
}

MixOutputKind SessionCore::OutputKind() const { return output_->Kind(); }

uint32_t SessionCore::BufferFrames() const { return output_->BufferFrames(); }

bool SessionCore::RendererRunning() const { return active_ && output_->HasOwnThread(); }

void SessionCore::Activate(bool active) {
  if (active == active_) return;
  if (!active) {
    HoldOutput();
    output_->Stop();
    active_ = false;
    // The UI thread is the renderer now: settle what was sent meanwhile.
    // Nothing more will be heard, so the ends rendered so far are told now.
    engine_.ApplyCommands();
    engine_.ReleaseHeldNotices();
    Reclaim();
    return;
  }
  // A device that does not open now runs silently and keeps trying.
  const char* error = nullptr;
  if (!output_->Start(&error)) OutputReport::Missing(error);
  active_ = true;
  MixCommand release;
  release.kind = MixCommand::Kind::Release;
  Send(release);
}

void SessionCore::ReviewOutput() {
  if (!output_->SoundServerAnswers()) return;
  // The stand-in has no device: it renders on its silent clock, so there is
  // nothing to fade. Its Stop never waits inside SDL.
  output_->Stop();
  output_ = std::make_unique<PulseOutput>(engine_, Rate(), Channels(), noticeFd_);
  output_->ChooseDevice(device_);
  OutputReport::Back();
  const char* error = nullptr;
  if (active_ && !output_->Start(&error)) OutputReport::Missing(error);
}

void SessionCore::HoldOutput() {
  // Stopping a device mid-wave clicks: fade out first, then let silence
  // reach the speaker through the device's and the sound server's buffers.
  MixCommand hold;
  hold.kind = MixCommand::Kind::Hold;
  if (!output_->HasOwnThread()) {
    // Offline: render the fade the device would have been handed, so the
    // plays move on by it and the next start fades in as on the device.
    if (!Send(hold)) return;
    std::vector<int16_t> fade(static_cast<size_t>(MixEngine::kRampFrames) * Channels());
    engine_.Render(fade.data(), MixEngine::kRampFrames);
    return;
  }
  // An output asleep has nothing sounding to fade. The silence after the
  // fade must outlast what the device and the server still hold when the
  // output stops, or the stop drops the fade's end there and the speaker
  // hears a cut: the heard delay of the last buffer handed over and one
  // buffer more (a server that refills after an underrun asks for a whole
  // buffer at once), at least two buffers, and 20 ms. Both grow while the
  // wait goes on, on a server that underflows, so they are read anew.
  // The wait is bounded: 100 ms without the renderer moving on (a stream
  // that the sound server has not started, a hung server) ends it, so that
  // the program ends within 200 ms of "Exit" then; a renderer that moves on
  // slowly (a busy machine) gets up to 400 ms in all to finish the fade.
  const uint64_t heldBefore = engine_.HeldFrames();
  if (!engine_.Send(hold) || output_->Sleeping()) return;
  output_->Wake();
  const auto needed = [&] {
    const uint64_t buffer = output_->BufferFrames();
    return heldBefore + std::max<uint64_t>(2 * buffer, engine_.HeardDelay() + buffer) + Rate() / 50;
  };
  using std::chrono::milliseconds;
  using Clock = WakeSignal::Clock;
  const auto last = Clock::now() + milliseconds(400);
  auto stall = Clock::now() + milliseconds(100);
  uint64_t seen = heldBefore;
  for (;;) {
    engine_.WaitHeldFrames(needed(), std::min({Clock::now() + milliseconds(5), stall, last}));
    const uint64_t held = engine_.HeldFrames();
    if (held >= needed()) return;
    if (held != seen) {
      seen = held;
      stall = Clock::now() + milliseconds(100);
    }
    if (Clock::now() >= std::min(stall, last)) return;
  }
}

bool SessionCore::Send(const MixCommand& command) {
  if (engine_.Send(command)) {
    if (RendererRunning()) output_->Wake();
    return true;
  }
  if (RendererRunning()) return false;
  // Nobody renders: the ring filled while the session was stopped or not
  // rendered offline. Apply what waits and make room.
  engine_.ApplyCommands();
  return engine_.Send(command);
}

bool SessionCore::OpenChannels(uint8_t mask) {
  MixCommand command;
  command.kind = MixCommand::Kind::OpenChannels;
  command.mask = mask;
  if (!Send(command)) return false;
  openMask_ |= mask;
  return true;
}

bool SessionCore::CloseChannels(uint8_t mask) {
  MixCommand command;
  command.kind = MixCommand::Kind::CloseChannels;
  command.mask = mask;
  if (!Send(command)) return false;
  openMask_ &= static_cast<uint8_t>(~mask);
  return true;
}

bool SessionCore::Flush(uint8_t mask) {
  MixCommand command;
  command.kind = MixCommand::Kind::Flush;
  command.mask = mask;
  return Send(command);
}

bool SessionCore::Play(const PlayParams& params) {
  const WaveData* wave = FindWave(params.Wave);
  if (wave == nullptr) return false;
  if (params.Flags & PlayLruChannel) {
    if (openMask_ == 0) return false;
  } else {
    if (params.Channel < 0 || params.Channel >= MixChannelCount) return false;
    if (!(openMask_ & (1u << params.Channel))) return false;
  }
  MixCommand command;
  command.kind = MixCommand::Kind::Play;
  command.channel = params.Channel;
  command.flags = params.Flags;
  command.play.samples = wave->samples.data();
  command.play.frames = wave->frames;
  command.play.wave = wave->handle;
  command.play.notifyWindow = params.NotifyWnd;
  command.play.loopsLeft = params.Loops;
  command.play.level.Reset(wave->gain);
  if (!engine_.PlayFits(command, openMask_)) {
    // The queue may be full. With nobody else rendering, settle what waits
    // and look again: the bound is then exact.
    if (RendererRunning()) return false;
    engine_.ApplyCommands();
    if (!engine_.PlayFits(command, openMask_)) return false;
  }
  return Send(command);
}

void SessionCore::AddWave(std::unique_ptr<WaveData> wave) {
  const MixWaveHandle handle = wave->handle;
  waves_[handle] = std::move(wave);
}

const WaveData* SessionCore::FindWave(MixWaveHandle handle) const {
  const auto it = waves_.find(handle);
  return it == waves_.end() ? nullptr : it->second.get();
}

bool SessionCore::FreeWave(MixWaveHandle handle) {
  const auto it = waves_.find(handle);
  if (it == waves_.end()) return false;
  released_.push_back(Released{std::move(it->second), 0});
  waves_.erase(it);
  Reclaim();
  return true;
}

void SessionCore::Reclaim() {
  if (released_.empty()) return;
  for (Released& released : released_) {
    if (released.cueCutSentAt == 0) released.cueCutSentAt = cue_.SendCut(released.wave->handle);
    if (released.cutSentAt != 0) continue;
    MixCommand command;
    command.kind = MixCommand::Kind::CutWave;
    command.wave = released.wave->handle;
    if (Send(command)) released.cutSentAt = engine_.SentCount();
  }
  if (!RendererRunning()) engine_.ApplyCommands();
  const uint64_t applied = engine_.AppliedCount();
  const uint64_t cueApplied = cue_.Applied();
  // The wave goes once neither mix can read it any more.
  std::erase_if(released_, [applied, cueApplied](Released& released) {
    if (released.cutSentAt == 0 || released.cutSentAt > applied) return false;
    if (released.cueCutSentAt == 0 || released.cueCutSentAt > cueApplied) return false;
    WaveReaper::Instance().Dispose(std::move(released.wave));
    return true;
  });
}

size_t SessionCore::RenderOffline(int16_t* out, size_t frames) {
  if (!active_ || output_->Kind() != MixOutputKind::Offline) return 0;
  engine_.Render(out, frames);
  Reclaim();
  return frames;
}

void SessionCore::CollectNotices(std::vector<EndNotice>& out) {
  EndNotice notice;
  while (engine_.TakeNotice(notice)) out.push_back(notice);
}

bool SessionCore::SetWaveLevel(MixWaveHandle handle, float gain) {
  const auto it = waves_.find(handle);
  if (it == waves_.end()) return false;
  MixCommand command;
  command.kind = MixCommand::Kind::WaveLevel;
  command.wave = handle;
  command.gain = gain;
  if (!Send(command)) return false;
  cue_.SetWaveLevel(handle, gain);
  // Plays sent from now on start at it.
  it->second->gain = gain;
  return true;
}

bool SessionCore::SetChannelLevel(uint8_t mask, float gain) {
  MixCommand command;
  command.kind = MixCommand::Kind::ChannelLevel;
  command.mask = mask;
  command.gain = gain;
  return Send(command);
}

bool SessionCore::SetMasterLevel(float gain) {
  MixCommand command;
  command.kind = MixCommand::Kind::MasterLevel;
  command.gain = gain;
  return Send(command);
}

bool SessionCore::Fade(uint8_t mask, float gain, uint32_t ms) {
  MixCommand command;
  command.kind = MixCommand::Kind::Fade;
  command.mask = mask;
  command.gain = gain;
  command.frames = static_cast<uint32_t>(static_cast<uint64_t>(ms) * Rate() / 1000);
  return Send(command);
}

bool SessionCore::SetLimiter(bool on) {
  MixCommand command;
  command.kind = MixCommand::Kind::Limiter;
  command.flags = on ? 1 : 0;
  return Send(command);
}

}  // namespace mixcore
