// The eleven calls of the mixer library, forwarded to the core. Tests that
// record the calls link mixer_core with their own version of this file.
#include "Mixer.h"

using mixcore::Mixer;

// The handle returned here is what the calls below take as their session argument. config goes on
// unchecked.
MixSessionHandle MixConfigureInit(const MixerConfig* config) {
  return Mixer::Instance().ConfigureInit(config);
}

// The core's 16-bit result is returned as it is; nothing at this layer interprets it or turns it
// into an error.
uint16_t MixActivate(MixSessionHandle session, uint16_t active) {
  return Mixer::Instance().Activate(session, active);
}

uint16_t MixOpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return Mixer::Instance().OpenChannel(session, channel, flags);
}

uint16_t MixCloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return Mixer::Instance().CloseChannel(session, channel, flags);
}

uint16_t MixCloseSession(MixSessionHandle session) {
  return Mixer::Instance().CloseSession(session);
}

MixWaveHandle MixOpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                          uint32_t flags) {
  return Mixer::Instance().OpenWave(session, path, instance, flags);
}

uint16_t MixFreeWave(MixSessionHandle session, MixWaveHandle wave) {
  return Mixer::Instance().FreeWave(session, wave);
}

// Unlike the channel calls around it, this one has no session or channel argument, so whatever the
// core needs to tell them must come in params.
uint16_t MixPlay(const PlayParams* params) { return Mixer::Instance().Play(params); }

uint16_t MixFlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  return Mixer::Instance().FlushChannel(session, channel, flags);
}

// Without a session argument, a call cannot be aimed at one session.
uint16_t MixPump() { return Mixer::Instance().Pump(); }

uint16_t MixGetInfo(MixerInfo* info) { return Mixer::Instance().GetInfo(info); }
