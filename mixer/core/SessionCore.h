// One mixer session as the UI thread holds it: its format, its waves, the
// mirror of its open channels, its output, and the mixing engine it feeds
// with commands.
//
// Threads: UI thread only. The engine's renderer is the output's thread
// while an output with a thread of its own runs, else the UI thread itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AudioOutput.h"
#include "CueMix.h"
#include "MixEngine.h"
#include "WaveData.h"
#include "mixer.h"

namespace mixcore {

class SessionCore {
 public:
  // `noticeFd` is written when a play ends with a notice and when the
  // device is lost or found again.
  SessionCore(MixSessionHandle handle, uint32_t rate, uint16_t channels, MixOutputKind kind,
              int noticeFd);
  // Stops the output; every wave of the session is released.
  ~SessionCore();

  SessionCore(const SessionCore&) = delete;
  SessionCore& operator=(const SessionCore&) = delete;

  MixSessionHandle Handle() const { return handle_; }
  uint32_t Rate() const { return engine_.Rate(); }
  uint16_t Channels() const { return engine_.Channels(); }
  // The output in use, or about to be tried at the next activation.
  MixOutputKind OutputKind() const;
  uint32_t BufferFrames() const;
  bool Active() const { return active_; }
  // True while the session runs and is meant for the device but has none:
  // nothing is heard.
  bool MissingDevice() const { return active_ && output_->MissingDevice(); }

  // Starts or stops the output. Stopping fades the output out first (a
  // bounded wait of a few buffers on an output with its own thread) and
  // keeps every play where it is; starting fades back in.
  void Activate(bool active);

  // A session meant for the device whose SDL output stands in for a sound
  // server that did not answer at first: once one answers, the session
  // moves to the server's own output (PulseOutput), its plays going on,
  // and says so on stderr. Nothing otherwise. Never waits on a server.
  void ReviewOutput();

  // Channel masks: bit c for channel c. False when the command could not be
  // handed to the engine.
  bool OpenChannels(uint8_t mask);
  bool CloseChannels(uint8_t mask);
  bool Flush(uint8_t mask);

  // Starts or queues a play. False (nothing sounds, no notice) when the
  // wave is not one of this session's, the channel is closed or out of
  // range, its queue could be full when the play arrives (with
  // PlayLruChannel: any open channel's), or the engine cannot take the
  // command now.
  bool Play(const PlayParams& params);

  // Takes ownership of a loaded wave of this session.
  void AddWave(std::unique_ptr<WaveData> wave);
  const WaveData* FindWave(MixWaveHandle handle) const;
  // Releases a wave: its plays are cut first, and its memory goes once the
  // renderer has let go of it. False for a wave this session does not hold.
  bool FreeWave(MixWaveHandle handle);
  // Frees released waves the renderer no longer reads.
  void Reclaim();

  // Mixes `frames` frames on the UI thread; only for an active offline
  // session (else 0).
  size_t RenderOffline(int16_t* out, size_t frames);

  // What `channel` (0-7) sounds, as the engine last published it.
  void Progress(int channel, MixWaveHandle* wave, uint32_t* position) const {
    engine_.Progress(channel, wave, position);
  }

  // Moves the notices the renderer has recorded to the end of `out`.
  void CollectNotices(std::vector<EndNotice>& out);

  // Levels as linear gains, as mixer.h's level calls describe them. False
  // for a wave this session does not hold, or when the engine cannot take
  // the command now.
  bool SetWaveLevel(MixWaveHandle handle, float gain);
  bool SetChannelLevel(uint8_t mask, float gain);
  bool SetMasterLevel(float gain);
  bool Fade(uint8_t mask, float gain, uint32_t ms);
  bool SetLimiter(bool on);
  void ReadMeters(MixMeters* meters) { engine_.ReadMeters(meters); }

  // The output's device, by stable name ("" = the server's default); a
  // running output moves to it. Kept across activations.
  void ChooseDevice(const std::string& name) {
    device_ = name;
    output_->ChooseDevice(name);
  }
  bool DeviceFallenBack() const { return output_->DeviceFallenBack(); }
  // The cue mix, for pre-listening the session's waves (see CueMix). Its
  // output runs whether or not the session is active.
  CueMix& Cue() { return cue_; }

 private:
  bool Send(const MixCommand& command);
  // True while a thread other than the UI thread may be inside the engine.
  bool RendererRunning() const;
  // Fades the running output out and waits until silence has reached the
  // device (bounded). The offline output renders the fade as a device would
  // be handed it.
  void HoldOutput();
  std::unique_ptr<AudioOutput> MakeOutput(MixOutputKind kind);

  struct Released {
    std::unique_ptr<WaveData> wave;
    uint64_t cutSentAt = 0;     // commands sent once the cut was sent; 0 = cut not sent yet
    uint64_t cueCutSentAt = 0;  // the same, in the cue mix
  };

  const MixSessionHandle handle_;
  std::string device_;  // the chosen device, for an output made later
  const int noticeFd_;
  MixEngine engine_;
  std::unordered_map<MixWaveHandle, std::unique_ptr<WaveData>> waves_;
  std::vector<Released> released_;
  uint8_t openMask_ = 0;
  bool active_ = false;
  CueMix cue_;
  // Declared last: destroyed first, so no output outlives the engine.
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace mixcore
