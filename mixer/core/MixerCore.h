// The mixer library's core: one object behind the eleven Mix* calls.
//
// Each method does what the Mix* call of the same name (without "Mix")
// promises in mixer.h, with the same arguments, results and thread contract.
// The Mix* symbols themselves are thin forwarders to these methods and live
// in the `mixer` target only, so a test may link `mixer_core` alone, define
// the eleven calls itself (to record them, say) and forward here.
//
// The host-side calls of mixer.h (MixSetOutputKind, MixRenderOffline, ...)
// are defined by `mixer_core` itself; they never go through the Mix* calls.
#pragma once

#include <memory>

#include "mixer.h"

namespace mixcore {

class MixerCore {
 public:
  // The one mixer of the process. Any thread may take the reference; the
  // methods keep their own thread contracts.
  static MixerCore& Instance();

  MixSessionHandle ConfigureInit(const MixerConfig* config);
  uint16_t Activate(MixSessionHandle session, uint16_t active);
  uint16_t OpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags);
  uint16_t CloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags);
  uint16_t CloseSession(MixSessionHandle session);
  MixWaveHandle OpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                         uint32_t flags);
  uint16_t FreeWave(MixSessionHandle session, MixWaveHandle wave);
  uint16_t Play(const PlayParams* params);
  uint16_t FlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags);
  uint16_t Pump();
  uint16_t GetInfo(MixerInfo* info);

  // The host-side calls, as declared in mixer.h.
  static void PrepareEnvironment();
  void SetOutputKind(MixOutputKind kind);
  MixOutputKind SessionOutputKind(MixSessionHandle session);
  bool SessionFormat(MixSessionHandle session, uint32_t* rate, uint16_t* channels);
  uint32_t SessionBufferFrames(MixSessionHandle session);
  size_t RenderOffline(MixSessionHandle session, int16_t* out, size_t frames);
  uint32_t WaveFrames(MixSessionHandle session, MixWaveHandle wave);
  bool ChannelProgress(MixSessionHandle session, int channel, MixWaveHandle* wave,
                       uint32_t* position);
  const char* LastOpenError();
  void SetNoticeSink(MixNoticeSink sink, void* context);
  int NoticeFd();
  void DeliverNotices();
  bool NoSoundOutput();
  // Loading in the background, as declared in mixer.h.
  MixLoadHandle BeginLoad(MixSessionHandle session, const char* path, uint32_t flags);
  uint16_t CancelLoad(MixLoadHandle load);
  bool LoadProgress(MixLoadHandle load, uint64_t* done, uint64_t* total);
  void SetLoadSink(MixLoadSink sink, void* context);
  void EndLoads();
  // Levels, fades and meters, as declared in mixer.h.
  uint16_t SetWaveLevel(MixSessionHandle session, MixWaveHandle wave, float db);
  uint16_t SetChannelLevel(MixSessionHandle session, int16_t channel, uint32_t flags, float db);
  uint16_t SetMasterLevel(MixSessionHandle session, float db);
  uint16_t FadeChannel(MixSessionHandle session, int16_t channel, uint32_t flags, float db,
                       uint32_t ms);
  uint16_t StopChannel(MixSessionHandle session, int16_t channel);
  uint16_t SetLimiter(MixSessionHandle session, uint16_t on);
  bool ReadMeters(MixSessionHandle session, MixMeters* meters);
  // Output devices and the cue output, as declared in mixer.h.
  const MixOutputDevice* OutputDevices(size_t* count);
  uint32_t OutputDevicesVersion();
  uint16_t SetOutputDevice(MixSessionHandle session, const char* name);
  bool OutputDeviceFallenBack(MixSessionHandle session);
  uint16_t SetCueDevice(MixSessionHandle session, const char* name);
  bool CueDeviceFallenBack(MixSessionHandle session);
  uint16_t Cue(MixSessionHandle session, MixWaveHandle wave);
  MixWaveHandle CueWave(MixSessionHandle session);

  MixerCore(const MixerCore&) = delete;
  MixerCore& operator=(const MixerCore&) = delete;

 private:
  MixerCore();
  ~MixerCore();
  // Clears the notice fd and hands the end-of-play notices to their sink.
  void DeliverPlayNotices();
  // Lands the loads that have ended, one at a time, each just before the
  // sink hears of it; reaps cancelled loads whose threads have ended.
  void DeliverLoadEnds();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace mixcore
