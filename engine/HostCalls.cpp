// The host-side calls of mixer.h, served by the core directly.
#include "FileKinds.h"
#include "Mixer.h"

using mixcore::Mixer;

// No session is named, so the kind is set on the single Mixer that the session calls below also
// reach through Instance().
void MixSetOutputKind(MixOutputKind kind) { Mixer::Instance().SetOutputKind(kind); }

MixOutputKind MixSessionOutputKind(MixSessionHandle session) {
  return Mixer::Instance().SessionOutputKind(session);
}

// The format comes back through the two pointers, which are passed on unchecked; the bool is the
// core's own answer.
bool MixSessionFormat(MixSessionHandle session, uint32_t* rate, uint16_t* channels) {
  return Mixer::Instance().SessionFormat(session, rate, channels);
}

uint32_t MixSessionBufferFrames(MixSessionHandle session) {
  return Mixer::Instance().SessionBufferFrames(session);
}

// A frame is one sample per channel, so 256 frames of a stereo session take 512 values in out.
size_t MixRenderOffline(MixSessionHandle session, int16_t* out, size_t frames) {
  return Mixer::Instance().RenderOffline(session, out, frames);
}

uint32_t MixWaveFrames(MixSessionHandle session, MixWaveHandle wave) {
  return Mixer::Instance().WaveFrames(session, wave);
}

bool MixChannelProgress(MixSessionHandle session, int channel, MixWaveHandle* wave,
                        uint32_t* position) {
  return Mixer::Instance().ChannelProgress(session, channel, wave, position);
}

const char* MixLastOpenError() { return Mixer::Instance().LastOpenError(); }

// count must not be null, since it is written unconditionally. The pointer aims into the vector's
// own storage, so the caller must not free it, and with an empty list only the count of 0 means
// anything.
const MixFileKind* MixReadableFileKinds(size_t* count) {
  const std::vector<MixFileKind>& kinds = mixcore::ReadableFileKinds();
  *count = kinds.size();
  return kinds.data();
}

void MixSetNoticeSink(MixNoticeSink sink, void* context) {
  Mixer::Instance().SetNoticeSink(sink, context);
}

int MixNoticeFd() { return Mixer::Instance().NoticeFd(); }

void MixDeliverNotices() { Mixer::Instance().DeliverNotices(); }

bool MixNoSoundOutput() { return Mixer::Instance().NoSoundOutput(); }
