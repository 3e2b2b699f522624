// The host-side calls of mixer.h, served by the core directly and part of
// `mixer_core` for every link, the recorded tests' included (see
// MixCalls.cpp for the calls a test may take over).
#include "FileKinds.h"
#include "MixerCore.h"

using mixcore::MixerCore;

// No session is passed, so the kind is given to the one object behind Instance() and not to a
// particular session.
void MixSetOutputKind(MixOutputKind kind) { MixerCore::Instance().SetOutputKind(kind); }

// Called on the class and not through Instance(), so this wrapper does not itself ask for the core
// object first.
void MixPrepareEnvironment() { MixerCore::PrepareEnvironment(); }

MixOutputKind MixSessionOutputKind(MixSessionHandle session) {
  return MixerCore::Instance().SessionOutputKind(session);
}

// The format comes back through the two pointers and the return value is the core's own; both
// pointers go on unchecked.
bool MixSessionFormat(MixSessionHandle session, uint32_t* rate, uint16_t* channels) {
  return MixerCore::Instance().SessionFormat(session, rate, channels);
}

uint32_t MixSessionBufferFrames(MixSessionHandle session) {
  return MixerCore::Instance().SessionBufferFrames(session);
}

// The length is counted in frames, not in int16_t values, and is handed on unscaled, so nothing
// here relates it to the real size of the buffer.
size_t MixRenderOffline(MixSessionHandle session, int16_t* out, size_t frames) {
  return MixerCore::Instance().RenderOffline(session, out, frames);
}

uint32_t MixWaveFrames(MixSessionHandle session, MixWaveHandle wave) {
  return MixerCore::Instance().WaveFrames(session, wave);
}

bool MixChannelProgress(MixSessionHandle session, int channel, MixWaveHandle* wave,
                        uint32_t* position) {
  return MixerCore::Instance().ChannelProgress(session, channel, wave, position);
}

const char* MixLastOpenError() { return MixerCore::Instance().LastOpenError(); }

// Hands a C++ vector out as a plain pointer and length. Unlike MixOutputDevices, the count is
// written here, without a null test, so the caller must pass a valid pointer.
const MixFileKind* MixReadableFileKinds(size_t* count) {
  // Must stay a reference to a vector that outlives this call: the returned pointer aims into its
  // storage, and a local copy would leave the caller with a dangling one.
  const std::vector<MixFileKind>& kinds = mixcore::ReadableFileKinds();
  *count = kinds.size();
  // For an empty vector data() may or may not be null, so callers must go by the count and not
  // test the pointer.
  return kinds.data();
}

// The context pointer travels with the sink untouched; this layer neither copies nor frees what it
// points to.
void MixSetNoticeSink(MixNoticeSink sink, void* context) {
  MixerCore::Instance().SetNoticeSink(sink, context);
}

int MixNoticeFd() { return MixerCore::Instance().NoticeFd(); }

void MixDeliverNotices() { MixerCore::Instance().DeliverNotices(); }

bool MixNoSoundOutput() { return MixerCore::Instance().NoSoundOutput(); }

bool MixLoadProgress(MixLoadHandle load, uint64_t* done, uint64_t* total) {
  return MixerCore::Instance().LoadProgress(load, done, total);
}

void MixSetLoadSink(MixLoadSink sink, void* context) {
  MixerCore::Instance().SetLoadSink(sink, context);
}

void MixEndLoads() { MixerCore::Instance().EndLoads(); }

// Levels, fades and meters.

uint16_t MixSetWaveLevel(MixSessionHandle session, MixWaveHandle wave, float db) {
  return MixerCore::Instance().SetWaveLevel(session, wave, db);
}

uint16_t MixSetChannelLevel(MixSessionHandle session, int16_t channel, uint32_t flags, float db) {
  return MixerCore::Instance().SetChannelLevel(session, channel, flags, db);
}

uint16_t MixSetMasterLevel(MixSessionHandle session, float db) {
  return MixerCore::Instance().SetMasterLevel(session, db);
}

// Level and duration are forwarded as given, with no clamping here, so any limits on them belong
// in the core.
uint16_t MixFadeChannel(MixSessionHandle session, int16_t channel, uint32_t flags, float db,
                        uint32_t ms) {
  return MixerCore::Instance().FadeChannel(session, channel, flags, db, ms);
}

uint16_t MixStopChannel(MixSessionHandle session, int16_t channel) {
  return MixerCore::Instance().StopChannel(session, channel);
}

uint16_t MixSetLimiter(MixSessionHandle session, uint16_t on) {
  return MixerCore::Instance().SetLimiter(session, on);
}

bool MixReadMeters(MixSessionHandle session, MixMeters* meters) {
  return MixerCore::Instance().ReadMeters(session, meters);
}

// The core fills in the count itself, so the pointer is passed along and not dereferenced here.
const MixOutputDevice* MixOutputDevices(size_t* count) {
  return MixerCore::Instance().OutputDevices(count);
}

uint32_t MixOutputDevicesVersion() { return MixerCore::Instance().OutputDevicesVersion(); }

// The name is forwarded as a bare pointer, with no copy made and no null or empty case singled out
// at this level.
uint16_t MixSetOutputDevice(MixSessionHandle session, const char* name) {
  return MixerCore::Instance().SetOutputDevice(session, name);
}

bool MixOutputDeviceFallenBack(MixSessionHandle session) {
  return MixerCore::Instance().OutputDeviceFallenBack(session);
}

uint16_t MixSetCueDevice(MixSessionHandle session, const char* name) {
  return MixerCore::Instance().SetCueDevice(session, name);
}

bool MixCueDeviceFallenBack(MixSessionHandle session) {
  return MixerCore::Instance().CueDeviceFallenBack(session);
}

uint16_t MixCue(MixSessionHandle session, MixWaveHandle wave) {
  return MixerCore::Instance().Cue(session, wave);
}

MixWaveHandle MixCueWave(MixSessionHandle session) {
  return MixerCore::Instance().CueWave(session);
}
