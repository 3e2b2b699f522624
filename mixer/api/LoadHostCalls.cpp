// The background loads' host-side calls of mixer.h that only watch and wait,
// served by the core directly.
#include "MixerCore.h"

using mixcore::MixerCore;

bool MixLoadProgress(MixLoadHandle load, uint64_t* done, uint64_t* total) {
  return MixerCore::Instance().LoadProgress(load, done, total);
}

void MixSetLoadSink(MixLoadSink sink, void* context) {
  MixerCore::Instance().SetLoadSink(sink, context);
}

void MixEndLoads() { MixerCore::Instance().EndLoads(); }
