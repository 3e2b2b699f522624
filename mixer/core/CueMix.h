// A session's cue mix, for pre-listening: one channel of its own engine on
// an output of its own, reading the session's waves. It shares nothing with
// the session's main mix but the waves' samples, so it never blocks or
// delays the main output. With no cue device chosen it has no output at
// all; with one chosen, its output connects and sleeps until something
// cues, and closes its stream half a second after the cue ends, as the main
// output does.
//
// Threads: UI thread, as SessionCore. The cue output's thread is its
// engine's renderer while the output runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "AudioOutput.h"
#include "MixEngine.h"
#include "WaveData.h"

namespace mixcore {

class CueMix {
 public:
  // `kind` as the session's: a device session cues on a device, the others
  // on the silent output (which keeps time but is never heard).
  CueMix(uint32_t rate, uint16_t channels, MixOutputKind kind, int noticeFd);
  // Stops the output; the session frees the waves afterwards.
  ~CueMix();
  CueMix(const CueMix&) = delete;
  CueMix& operator=(const CueMix&) = delete;

  // No cue output (`on` false), or one on device `name` ("" = the server's
  // default). Turning it off cuts what cues and ends the output.
  void SetDevice(bool on, const std::string& name);
  bool On() const { return output_ != nullptr; }
  // True while the chosen cue device is not there and the default plays.
  bool DeviceFallenBack() const { return output_ && output_->DeviceFallenBack(); }

  // Plays `wave` from its start at its level, replacing what cues. False
  // when no cue output is on or the engine cannot take it now.
  bool Play(const WaveData& wave);
  // Cuts what cues, with the short ramp of a cut.
  void Stop();
  // The wave that cues now, 0 once it has ended or was stopped.
  MixWaveHandle Cueing();

  // Every play of `wave` moves to `gain`, as in the main mix.
  void SetWaveLevel(MixWaveHandle wave, float gain);
  // Cuts every play of `wave`; returns the engine's sent count once the cut
  // is sent (0: it could not be sent now).
  uint64_t SendCut(MixWaveHandle wave);
  // The commands the renderer has applied (those waiting are applied here
  // when nothing renders).
  uint64_t Applied();

 private:
  bool Send(const MixCommand& command);
  // True while the output's thread may be inside the engine.
  bool Rendering() const { return running_; }

  const MixOutputKind kind_;
  const int noticeFd_;
  MixEngine engine_;
  MixWaveHandle cued_ = 0;
  bool running_ = false;
  bool seen_ = false;  // the engine has shown the cued wave sounding
  std::chrono::steady_clock::time_point endsBy_{};
  // Declared last: destroyed first, so no output outlives the engine.
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace mixcore
