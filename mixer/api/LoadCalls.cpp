// The background loads' calls that start and cancel work, forwarded to the
// core. Tests that record the Mix* calls link mixer_core with their own
// version of this file, as of MixCalls.cpp.
#include "MixerCore.h"

using mixcore::MixerCore;

MixLoadHandle MixBeginLoad(MixSessionHandle session, const char* path, uint32_t flags) {
  return MixerCore::Instance().BeginLoad(session, path, flags);
}

uint16_t MixCancelLoad(MixLoadHandle load) { return MixerCore::Instance().CancelLoad(load); }
