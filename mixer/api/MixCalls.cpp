// The calls of mixer.h that a test may take over, forwarded to the core: the
// eleven Mix* calls and the two that start and cancel a background load.
//
// Why they stand apart: the layers above the mixer are tested against a
// recording of exactly these calls (tests/support/RecordingMixer.cpp), which
// defines them itself, records each and forwards here to MixerCore. This file
// is the whole of the `mixer` target, so such a test links `mixer_core`
// alone and its definitions are the only ones. Every other call of mixer.h
// (HostCalls.cpp) stays in `mixer_core`, for both kinds of link. A call
// moved from one file to the other changes what the recorded tests see.
#include "MixerCore.h"

using mixcore::MixerCore;

MixSessionHandle MixConfigureInit(const MixerConfig* config) {
  return MixerCore::Instance().ConfigureInit(config);
}

uint16_t MixActivate(MixSessionHandle session, uint16_t active) {
  return MixerCore::Instance().Activate(session, active);
}

uint16_t MixOpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return MixerCore::Instance().OpenChannel(session, channel, flags);
}

uint16_t MixCloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return MixerCore::Instance().CloseChannel(session, channel, flags);
}

uint16_t MixCloseSession(MixSessionHandle session) {
  return MixerCore::Instance().CloseSession(session);
}

MixWaveHandle MixOpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                          uint32_t flags) {
  return MixerCore::Instance().OpenWave(session, path, instance, flags);
}

uint16_t MixFreeWave(MixSessionHandle session, MixWaveHandle wave) {
  return MixerCore::Instance().FreeWave(session, wave);
}

uint16_t MixPlay(const PlayParams* params) { return MixerCore::Instance().Play(params); }

uint16_t MixFlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return MixerCore::Instance().FlushChannel(session, channel, flags);
}

uint16_t MixPump() { return MixerCore::Instance().Pump(); }

uint16_t MixGetInfo(MixerInfo* info) { return MixerCore::Instance().GetInfo(info); }

MixLoadHandle MixBeginLoad(MixSessionHandle session, const char* path, uint32_t flags) {
  return MixerCore::Instance().BeginLoad(session, path, flags);
}

uint16_t MixCancelLoad(MixLoadHandle load) { return MixerCore::Instance().CancelLoad(load); }
