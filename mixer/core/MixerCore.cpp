#include "MixerCore.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "LoadJob.h"
#include "OutputDevices.h"
#include "SdlOutput.h"
#include "SessionCore.h"
#include "WaveLoader.h"
#include "WaveReaper.h"

namespace mixcore {
namespace {

constexpr uint16_t kDone = 0;
constexpr uint16_t kRefused = 1;

constexpr uint8_t kVersionMajor = 1;
constexpr uint8_t kVersionMinor = 0;

constexpr uint32_t kAllFormats = MixFormat11kMono | MixFormat11kStereo | MixFormat22kMono |
                                 MixFormat22kStereo | MixFormat44kMono | MixFormat44kStereo;

uint32_t RateOfCode(uint16_t code) {
  switch (code) {
    case 11:
      return 11025;
    case 22:
      return 22050;
    case 44:
      return 44100;
    default:
      return 0;
  }
}

// The channels a call names: all eight with `allFlag`, else `channel` alone;
// 0 when it names none.
uint8_t ChannelMask(int16_t channel, uint32_t flags, uint32_t allFlag) {
  if (flags & allFlag) return 0xFF;
  if (channel < 0 || channel >= MixChannelCount) return 0;
  return static_cast<uint8_t>(1u << channel);
}

thread_local std::string lastOpenError;

// The linear gain of a level in dB, as mixer.h bounds levels; false for NaN.
bool GainOfLevel(float db, float* gain) {
  if (std::isnan(db)) return false;
  if (db < MixLevelMin)
    *gain = 0.0f;
  else
    *gain = std::pow(10.0f, std::min(db, MixLevelMax) / 20.0f);
  return true;
}

}  // namespace

struct MixerCore::State {
  // Ordered by handle, which is the order sessions were made: notices of
  // several sessions are delivered session by session in that order.
  std::map<MixSessionHandle, std::unique_ptr<SessionCore>> sessions;
  MixSessionHandle lastSession = 0;
  MixWaveHandle lastWave = 0;
  // The format of the session configured last, which fields a new
  // configuration leaves open take over.
  uint32_t rate = 11025;
  uint16_t channels = 1;
  MixOutputKind outputKind = MixOutputKind::Device;
  MixNoticeSink sink = nullptr;
  void* sinkContext = nullptr;
  int noticeFd = -1;
  std::vector<EndNotice> pending;  // taken from the engines, not yet delivered

  // Loads under way, by handle; loads that have ended and wait to land, in
  // the order they were seen; cancelled loads whose threads may still run.
  std::map<MixLoadHandle, std::unique_ptr<LoadJob>> loads;
  std::deque<std::unique_ptr<LoadJob>> ended;
  std::vector<std::unique_ptr<LoadJob>> cancelled;
  MixLoadHandle lastLoad = 0;
  MixLoadSink loadSink = nullptr;
  void* loadSinkContext = nullptr;

  SessionCore* Find(MixSessionHandle handle) {
    if (handle == 0) return nullptr;
    const auto it = sessions.find(handle);
    return it == sessions.end() ? nullptr : it->second.get();
  }
};

MixerCore& MixerCore::Instance() {
  static MixerCore mixer;
  return mixer;
}

MixerCore::MixerCore() : state_(std::make_unique<State>()) {
  state_->noticeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

MixerCore::~MixerCore() {
  // No load thread outlives the core it would wake.
  EndLoads();
  // Outputs still running at exit stop here, before the waves they read go.
  state_->sessions.clear();
  if (state_->noticeFd >= 0) ::close(state_->noticeFd);
}

MixSessionHandle MixerCore::ConfigureInit(const MixerConfig* config) {
  State& s = *state_;
  if (config == nullptr || config->Size != sizeof(MixerConfig)) return 0;
  // A field counts only when flagged and valid; otherwise the format of the
  // session configured before stays. Other flag bits mean nothing here.
  uint32_t rate = s.rate;
  uint16_t channels = s.channels;
  if ((config->Flags & ConfigSamplingRate) && RateOfCode(config->SamplingRate) != 0)
    rate = RateOfCode(config->SamplingRate);
  if ((config->Flags & ConfigChannels) && (config->Channels == 1 || config->Channels == 2))
    channels = config->Channels;
  if (s.lastSession == 0xFFFF) return 0;  // handles are never reused within a run
  const MixSessionHandle handle = ++s.lastSession;
  s.sessions[handle] =
      std::make_unique<SessionCore>(handle, rate, channels, s.outputKind, s.noticeFd);
  s.rate = rate;
  s.channels = channels;
  return handle;
}

uint16_t MixerCore::Activate(MixSessionHandle session, uint16_t active) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return kRefused;
  core->Activate(active != 0);
  return kDone;
}

uint16_t MixerCore::OpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  SessionCore* core = state_->Find(session);
  const uint8_t mask = ChannelMask(channel, flags, OpenAllChannels);
  if (core == nullptr || mask == 0) return kRefused;
  core->Reclaim();
  return core->OpenChannels(mask) ? kDone : kRefused;
}

uint16_t MixerCore::CloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  SessionCore* core = state_->Find(session);
  const uint8_t mask = ChannelMask(channel, flags, AllChannels);
  if (core == nullptr || mask == 0) return kRefused;
  core->Reclaim();
  return core->CloseChannels(mask) ? kDone : kRefused;
}

uint16_t MixerCore::CloseSession(MixSessionHandle session) {
  State& s = *state_;
  const auto it = s.sessions.find(session);
  if (session == 0 || it == s.sessions.end()) return kRefused;
  // Its loads never land; their threads wind down on their own.
  std::vector<MixLoadHandle> loads;
  for (const auto& [load, job] : s.loads)
    if (job->Session() == session) loads.push_back(load);
  for (const auto& job : s.ended)
    if (job->Session() == session) loads.push_back(job->Handle());
  for (const MixLoadHandle load : loads) CancelLoad(load);
  // Stop the output first so that nothing renders any more, then keep the
  // notices of plays that had ended by themselves before the close.
  it->second->Activate(false);
  it->second->CollectNotices(s.pending);
  s.sessions.erase(it);
  return kDone;
}

MixWaveHandle MixerCore::OpenWave(MixSessionHandle session, const char* path, uint16_t /*instance*/,
                                  uint32_t flags) {
  State& s = *state_;
  SessionCore* core = s.Find(session);
  if (core == nullptr) {
    lastOpenError = "there is no mixer session to load it into";
    return 0;
  }
  if (!(flags & OpenFromFile)) {
    lastOpenError = "only wave files can be loaded";
    return 0;
  }
  core->Reclaim();
  if (s.lastWave == UINT32_MAX) {
    lastOpenError = "too many waves were loaded in this run";
    return 0;
  }
  try {
    auto wave = std::make_unique<WaveData>();
    const WaveLoader loader(core->Rate(), core->Channels());
    if (!loader.Load(path, *wave, lastOpenError)) return 0;
    wave->handle = ++s.lastWave;
    wave->session = session;
    const MixWaveHandle handle = wave->handle;
    core->AddWave(std::move(wave));
    return handle;
  } catch (const std::bad_alloc&) {
    lastOpenError = "there is not enough memory to hold it";
    return 0;
  }
}

uint16_t MixerCore::FreeWave(MixSessionHandle session, MixWaveHandle wave) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr || wave == 0) return kRefused;
  return core->FreeWave(wave) ? kDone : kRefused;
}

uint16_t MixerCore::Play(const PlayParams* params) {
  if (params == nullptr || params->Size != sizeof(PlayParams) || params->Wave == 0) return kRefused;
  SessionCore* core = state_->Find(params->Session);
  if (core == nullptr) return kRefused;
  // The play goes to the renderer first; what the reclaim frees may wait.
  const bool played = core->Play(*params);
  core->Reclaim();
  return played ? kDone : kRefused;
}

uint16_t MixerCore::FlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  SessionCore* core = state_->Find(session);
  const uint8_t mask = ChannelMask(channel, flags, AllChannels);
  if (core == nullptr || mask == 0) return kRefused;
  core->Reclaim();
  // NoRemix would let the audio already prepared ahead play out; with every
  // buffer mixed just in time there is none, and both forms cut from the
  // next buffer on.
  if (flags & AllChannels) core->Cue().Stop();
  return core->Flush(mask) ? kDone : kRefused;
}

uint16_t MixerCore::Pump() {
  for (auto& [handle, core] : state_->sessions) core->Reclaim();
  DeliverPlayNotices();
  // Loads land only from the host's own delivery, between its handlers;
  // the fd must still show one that has ended.
  bool loadEnded = !state_->ended.empty();
  for (const auto& [load, job] : state_->loads) loadEnded |= job->Ended();
  if (loadEnded && state_->noticeFd >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(state_->noticeFd, &one, sizeof one);
  }
  return kDone;
}

uint16_t MixerCore::GetInfo(MixerInfo* info) {
  if (info == nullptr || info->Size != sizeof(MixerInfo)) return kRefused;
  info->VersionMajor = kVersionMajor;
  info->VersionMinor = kVersionMinor;
  static_assert(sizeof(__DATE__) == sizeof(info->Date), "the build date fills the field");
  std::memcpy(info->Date, __DATE__, sizeof(info->Date));
  info->Formats = kAllFormats;
  return kDone;
}

void MixerCore::PrepareEnvironment() { SdlOutput::SetEnvironmentDefaults(); }

void MixerCore::SetOutputKind(MixOutputKind kind) { state_->outputKind = kind; }

MixOutputKind MixerCore::SessionOutputKind(MixSessionHandle session) {
  SessionCore* core = state_->Find(session);
  return core ? core->OutputKind() : state_->outputKind;
}

bool MixerCore::SessionFormat(MixSessionHandle session, uint32_t* rate, uint16_t* channels) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return false;
  if (rate) *rate = core->Rate();
  if (channels) *channels = core->Channels();
  return true;
}

uint32_t MixerCore::SessionBufferFrames(MixSessionHandle session) {
  SessionCore* core = state_->Find(session);
  return core ? core->BufferFrames() : 0;
}

size_t MixerCore::RenderOffline(MixSessionHandle session, int16_t* out, size_t frames) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr || out == nullptr) return 0;
  return core->RenderOffline(out, frames);
}

bool MixerCore::ChannelProgress(MixSessionHandle session, int channel, MixWaveHandle* wave,
                                uint32_t* position) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr || channel < 0 || channel >= MixChannelCount) return false;
  core->Progress(channel, wave, position);
  return true;
}

uint32_t MixerCore::WaveFrames(MixSessionHandle session, MixWaveHandle wave) {
  SessionCore* core = state_->Find(session);
  const WaveData* data = core ? core->FindWave(wave) : nullptr;
  return data ? data->frames : 0;
}

const char* MixerCore::LastOpenError() { return lastOpenError.c_str(); }

void MixerCore::SetNoticeSink(MixNoticeSink sink, void* context) {
  state_->sink = sink;
  state_->sinkContext = context;
}

int MixerCore::NoticeFd() { return state_->noticeFd; }

bool MixerCore::NoSoundOutput() {
  for (const auto& [handle, core] : state_->sessions)
    if (core->MissingDevice()) return true;
  return false;
}

void MixerCore::DeliverNotices() {
  // The fd also tells of a sound server that answers now.
  for (auto& [handle, core] : state_->sessions) core->ReviewOutput();
  DeliverPlayNotices();
  DeliverLoadEnds();
}

void MixerCore::DeliverPlayNotices() {
  State& s = *state_;
  // Clear the fd before taking the notices: one recorded after this point
  // makes it readable again, so none waits unseen.
  if (s.noticeFd >= 0) {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t got = ::read(s.noticeFd, &count, sizeof count);
  }
  for (auto& [handle, core] : s.sessions) core->CollectNotices(s.pending);
  if (!s.pending.empty()) {
    // The sink may call back into the mixer (and so into this function):
    // deliver from a batch of our own.
    std::vector<EndNotice> batch;
    batch.swap(s.pending);
    if (s.sink != nullptr)
      for (const EndNotice& notice : batch) s.sink(s.sinkContext, notice.window, notice.message);
  }
}

MixLoadHandle MixerCore::BeginLoad(MixSessionHandle session, const char* path, uint32_t flags) {
  State& s = *state_;
  SessionCore* core = s.Find(session);
  if (core == nullptr) {
    lastOpenError = "there is no mixer session to load it into";
    return 0;
  }
  if (path == nullptr || !(flags & OpenFromFile)) {
    lastOpenError = "only wave files can be loaded";
    return 0;
  }
  if (s.lastLoad == UINT32_MAX) {
    lastOpenError = "too many waves were loaded in this run";
    return 0;
  }
  const MixLoadHandle handle = ++s.lastLoad;
  try {
    s.loads[handle] = std::make_unique<LoadJob>(handle, session, path, core->Rate(),
                                                core->Channels(), s.noticeFd);
  } catch (const std::exception&) {  // no memory, or no thread to be had
    s.loads.erase(handle);
    lastOpenError = "the computer has no room to start loading it";
    return 0;
  }
  lastOpenError.clear();
  return handle;
}

uint16_t MixerCore::CancelLoad(MixLoadHandle load) {
  State& s = *state_;
  std::unique_ptr<LoadJob> job;
  if (const auto running = s.loads.find(load); running != s.loads.end()) {
    job = std::move(running->second);
    s.loads.erase(running);
  } else {
    for (auto it = s.ended.begin(); it != s.ended.end(); ++it) {
      if ((*it)->Handle() != load) continue;
      job = std::move(*it);
      s.ended.erase(it);
      break;
    }
  }
  if (!job) return kRefused;
  job->Cancel();
  s.cancelled.push_back(std::move(job));
  return kDone;
}

bool MixerCore::LoadProgress(MixLoadHandle load, uint64_t* done, uint64_t* total) {
  const auto it = state_->loads.find(load);
  return it != state_->loads.end() && it->second->Progress(done, total);
}

void MixerCore::SetLoadSink(MixLoadSink sink, void* context) {
  state_->loadSink = sink;
  state_->loadSinkContext = context;
}

void MixerCore::EndLoads() {
  State& s = *state_;
  for (auto& [load, job] : s.loads) job->Cancel();
  for (auto& job : s.ended) job->Cancel();
  for (auto& job : s.cancelled) job->Cancel();
  // Each destructor joins its thread; all were told to stop first, so they
  // wind down side by side.
  s.loads.clear();
  s.ended.clear();
  s.cancelled.clear();
  WaveReaper::Instance().Drain();
}

uint16_t MixerCore::SetWaveLevel(MixSessionHandle session, MixWaveHandle wave, float db) {
  SessionCore* core = state_->Find(session);
  float gain = 0.0f;
  if (core == nullptr || wave == 0 || !GainOfLevel(db, &gain)) return kRefused;
  return core->SetWaveLevel(wave, gain) ? kDone : kRefused;
}

uint16_t MixerCore::SetChannelLevel(MixSessionHandle session, int16_t channel, uint32_t flags,
                                    float db) {
  SessionCore* core = state_->Find(session);
  const uint8_t mask = ChannelMask(channel, flags, AllChannels);
  float gain = 0.0f;
  if (core == nullptr || mask == 0 || !GainOfLevel(db, &gain)) return kRefused;
  return core->SetChannelLevel(mask, gain) ? kDone : kRefused;
}

uint16_t MixerCore::SetMasterLevel(MixSessionHandle session, float db) {
  SessionCore* core = state_->Find(session);
  float gain = 0.0f;
  if (core == nullptr || !GainOfLevel(db, &gain)) return kRefused;
  return core->SetMasterLevel(gain) ? kDone : kRefused;
}

uint16_t MixerCore::FadeChannel(MixSessionHandle session, int16_t channel, uint32_t flags, float db,
                                uint32_t ms) {
  SessionCore* core = state_->Find(session);
  const uint8_t mask = ChannelMask(channel, flags, AllChannels);
  float gain = 0.0f;
  if (core == nullptr || mask == 0 || !GainOfLevel(db, &gain)) return kRefused;
  return core->Fade(mask, gain, ms) ? kDone : kRefused;
}

uint16_t MixerCore::StopChannel(MixSessionHandle session, int16_t channel) {
  return FlushChannel(session, channel, 0);
}

uint16_t MixerCore::SetLimiter(MixSessionHandle session, uint16_t on) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return kRefused;
  return core->SetLimiter(on != 0) ? kDone : kRefused;
}

bool MixerCore::ReadMeters(MixSessionHandle session, MixMeters* meters) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr || meters == nullptr) return false;
  core->ReadMeters(meters);
  return true;
}

namespace {

// What MixOutputDevices last handed out, kept until its next call.
struct DeviceRecords {
  uint32_t version = UINT32_MAX;
  std::vector<OutputDevice> devices;
  std::vector<MixOutputDevice> records;
};

}  // namespace

const MixOutputDevice* MixerCore::OutputDevices(size_t* count) {
  static DeviceRecords held;
  if (held.version != OutputDevicesVersion()) {
    held.devices = mixcore::OutputDevices::Instance().Snapshot(&held.version);
    held.records.clear();
    for (const OutputDevice& device : held.devices)
      held.records.push_back(MixOutputDevice{device.name.c_str(), device.description.c_str()});
  }
  if (count) *count = held.records.size();
  return held.records.data();
}

uint32_t MixerCore::OutputDevicesVersion() { return mixcore::OutputDevices::Instance().Version(); }

uint16_t MixerCore::SetOutputDevice(MixSessionHandle session, const char* name) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return kRefused;
  core->ChooseDevice(name != nullptr ? name : "");
  return kDone;
}

bool MixerCore::OutputDeviceFallenBack(MixSessionHandle session) {
  SessionCore* core = state_->Find(session);
  return core != nullptr && core->DeviceFallenBack();
}

uint16_t MixerCore::SetCueDevice(MixSessionHandle session, const char* name) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return kRefused;
  core->Cue().SetDevice(name != nullptr, name != nullptr ? name : "");
  return kDone;
}

bool MixerCore::CueDeviceFallenBack(MixSessionHandle session) {
  SessionCore* core = state_->Find(session);
  return core != nullptr && core->Cue().DeviceFallenBack();
}

uint16_t MixerCore::Cue(MixSessionHandle session, MixWaveHandle wave) {
  SessionCore* core = state_->Find(session);
  if (core == nullptr) return kRefused;
  if (wave == 0) {
    core->Cue().Stop();
    return kDone;
  }
  const WaveData* data = core->FindWave(wave);
  if (data == nullptr) return kRefused;
  core->Reclaim();
  return core->Cue().Play(*data) ? kDone : kRefused;
}

MixWaveHandle MixerCore::CueWave(MixSessionHandle session) {
  SessionCore* core = state_->Find(session);
  return core != nullptr ? core->Cue().Cueing() : 0;
}

void MixerCore::DeliverLoadEnds() {
  State& s = *state_;
  std::erase_if(s.cancelled, [](const std::unique_ptr<LoadJob>& job) { return job->Ended(); });
  for (auto it = s.loads.begin(); it != s.loads.end();) {
    if (it->second->Ended()) {
      s.ended.push_back(std::move(it->second));
      it = s.loads.erase(it);
    } else {
      ++it;
    }
  }
  // One at a time from the shared queue: a sink may cancel a load that
  // waits here, or deliver again from a nested message loop.
  while (!s.ended.empty()) {
    std::unique_ptr<LoadJob> job = std::move(s.ended.front());
    s.ended.pop_front();
    std::string error;
    std::unique_ptr<WaveData> wave = job->Take(error);
    MixLoadEnd end{job->Handle(), job->Session(), 0, nullptr};
    SessionCore* core = s.Find(job->Session());
    if (wave && core != nullptr && s.lastWave != UINT32_MAX) {
      wave->handle = ++s.lastWave;
      wave->session = job->Session();
      end.Wave = wave->handle;
      core->Reclaim();
      core->AddWave(std::move(wave));
    } else if (wave) {
      error = core == nullptr ? "its mixer session has closed"
                              : "too many waves were loaded in this run";
    }
    end.Error = error.c_str();
    if (s.loadSink != nullptr) s.loadSink(s.loadSinkContext, &end);
  }
}

}  // namespace mixcore
