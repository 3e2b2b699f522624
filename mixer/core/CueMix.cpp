#include "CueMix.h"

#include "OutputFactory.h"
#include "OutputReport.h"

namespace mixcore {
namespace {

// How long after a play's last frame its end may take to show: the cue
// output's buffers and the server's, and a stream that opens first.
constexpr std::chrono::milliseconds kEndSlack{750};

}  // namespace

CueMix::CueMix(uint32_t rate, uint16_t channels, MixOutputKind kind, int noticeFd)
    : kind_(kind), noticeFd_(noticeFd), engine_(rate, channels, -1) {
  MixCommand open;
  open.kind = MixCommand::Kind::OpenChannels;
  open.mask = 1;
  engine_.Send(open);
}

CueMix::~CueMix() { SetDevice(false, ""); }

void CueMix::SetDevice(bool on, const std::string& name) {
  if (!on) {
    if (!output_) return;
    Stop();
    output_->Stop();
    output_.reset();
    running_ = false;
    // Nothing renders now: what was sent settles here.
    engine_.ApplyCommands();
    cued_ = 0;
    return;
  }
  if (!output_) {
    output_ = MakeOutput(kind_ == MixOutputKind::Device ? kind_ : MixOutputKind::Silent, engine_,
                         noticeFd_);
    output_->SetReportName("cue output");
    output_->ChooseDevice(name);
    const char* error = nullptr;
    running_ = output_->Start(&error);
    if (!running_) OutputReport::Missing(error);
    return;
  }
  output_->ChooseDevice(name);
}

bool CueMix::Send(const MixCommand& command) {
  if (engine_.Send(command)) {
    if (Rendering()) output_->Wake();
    return true;
  }
  if (Rendering()) return false;
  engine_.ApplyCommands();
  return engine_.Send(command);
}

bool CueMix::Play(const WaveData& wave) {
  if (!output_) return false;
  MixCommand command;
  command.kind = MixCommand::Kind::Play;
  command.channel = 0;
  command.flags = PlayClearQueue | PlayHighPriority;
  command.play.samples = wave.samples.data();
  command.play.frames = wave.frames;
  command.play.wave = wave.handle;
  command.play.loopsLeft = 0;
  command.play.level.Reset(wave.gain);
  if (!Send(command)) return false;
  cued_ = wave.handle;
  seen_ = false;
  endsBy_ = std::chrono::steady_clock::now() +
            std::chrono::milliseconds(static_cast<uint64_t>(wave.frames) * 1000 / engine_.Rate()) +
            kEndSlack;
  return true;
}

void CueMix::Stop() {
  MixCommand flush;
  flush.kind = MixCommand::Kind::Flush;
  flush.mask = 1;
  Send(flush);
  cued_ = 0;
}

MixWaveHandle CueMix::Cueing() {
  if (cued_ == 0) return 0;
  MixWaveHandle wave = 0;
  uint32_t position = 0;
  engine_.Progress(0, &wave, &position);
  if (wave == cued_) {
    seen_ = true;
    return cued_;
  }
  // Not sounding: ended, once it has been seen sounding; a play too short
  // to be seen between two looks ends by its length.
  if (seen_ || std::chrono::steady_clock::now() > endsBy_) cued_ = 0;
  return cued_;
}

void CueMix::SetWaveLevel(MixWaveHandle wave, float gain) {
  MixCommand command;
  command.kind = MixCommand::Kind::WaveLevel;
  command.wave = wave;
  command.gain = gain;
  Send(command);
}

uint64_t CueMix::SendCut(MixWaveHandle wave) {
  MixCommand command;
  command.kind = MixCommand::Kind::CutWave;
  command.wave = wave;
  if (!Send(command)) return 0;
  if (cued_ == wave) cued_ = 0;
  return engine_.SentCount();
}

uint64_t CueMix::Applied() {
  if (!Rendering()) engine_.ApplyCommands();
  return engine_.AppliedCount();
}

}  // namespace mixcore
