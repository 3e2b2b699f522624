// The eleven calls of the mixer library, forwarded to the core. Tests that
// record the calls link mixer_core with their own version of this file.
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
