#include "RecordingMixer.h"

#include "Mixer.h"

namespace {

std::vector<MixCall>& Log() {
  static std::vector<MixCall> log;
  return log;
}

MixCall& Record(const char* name) {
  Log().push_back(MixCall{});
  Log().back().Name = name;
  return Log().back();
}

mixcore::Mixer& Core() { return mixcore::Mixer::Instance(); }

std::string N(uint64_t v) { return std::to_string(v); }

}  // namespace

std::string PlayText(const PlayParams& p) {
  return "MixPlay(Size=" + N(p.Size) + " Session=" + N(p.Session) +
         " Channel=" + std::to_string(p.Channel) + " Wave=" + N(p.Wave) +
         " NotifyWnd=" + N(p.NotifyWnd) + " Flags=" + N(p.Flags) + " Loops=" + N(p.Loops) + ")";
}

std::string ConfigText(const MixerConfig& c) {
  return "MixConfigureInit(Size=" + N(c.Size) + " Flags=" + N(c.Flags) +
         " Channels=" + N(c.Channels) + " SamplingRate=" + N(c.SamplingRate) + ")";
}

std::string MixCall::Text() const {
  const std::string s = N(Session);
  if (Name == "MixConfigureInit") return ConfigText(Config);
  if (Name == "MixActivate") return Name + "(" + s + ", " + N(Active) + ")";
  if (Name == "MixOpenChannel" || Name == "MixCloseChannel" || Name == "MixFlushChannel") {
    return Name + "(" + s + ", " + std::to_string(Channel) + ", " + N(Flags) + ")";
  }
  if (Name == "MixCloseSession") return Name + "(" + s + ")";
  if (Name == "MixOpenWave") return Name + "(" + s + ", \"" + Path + "\", 0, " + N(Flags) + ")";
  if (Name == "MixFreeWave") return Name + "(" + s + ", " + N(Wave) + ")";
  if (Name == "MixPlay") return PlayText(Play);
  return Name + "()";
}

const std::vector<MixCall>& RecordedMixCalls() { return Log(); }

void ClearRecordedMixCalls() { Log().clear(); }

std::vector<std::string> RecordedMixCallTexts(bool skipPumps) {
  std::vector<std::string> texts;
  for (const MixCall& call : Log()) {
    if (skipPumps && call.Name == "MixPump") continue;
    texts.push_back(call.Text());
  }
  return texts;
}

std::vector<std::string> RecordedMixCallsNamed(const std::string& name) {
  std::vector<std::string> texts;
  for (const MixCall& call : Log()) {
    if (call.Name == name) texts.push_back(call.Text());
  }
  return texts;
}

// Each call is recorded before it is forwarded, so a call made from inside
// another (none today) would still appear in calling order.

MixSessionHandle MixConfigureInit(const MixerConfig* config) {
  MixCall& call = Record("MixConfigureInit");
  if (config != nullptr) call.Config = *config;
  const size_t at = Log().size() - 1;
  const MixSessionHandle result = Core().ConfigureInit(config);
  Log()[at].Result = result;
  return result;
}

uint16_t MixActivate(MixSessionHandle session, uint16_t active) {
  MixCall& call = Record("MixActivate");
  call.Session = session;
  call.Active = active;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().Activate(session, active);
  Log()[at].Result = result;
  return result;
}

uint16_t MixOpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall& call = Record("MixOpenChannel");
  call.Session = session;
  call.Channel = channel;
  call.Flags = flags;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().OpenChannel(session, channel, flags);
  Log()[at].Result = result;
  return result;
}

uint16_t MixCloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall& call = Record("MixCloseChannel");
  call.Session = session;
  call.Channel = channel;
  call.Flags = flags;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().CloseChannel(session, channel, flags);
  Log()[at].Result = result;
  return result;
}

uint16_t MixCloseSession(MixSessionHandle session) {
  MixCall& call = Record("MixCloseSession");
  call.Session = session;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().CloseSession(session);
  Log()[at].Result = result;
  return result;
}

MixWaveHandle MixOpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                          uint32_t flags) {
  MixCall& call = Record("MixOpenWave");
  call.Session = session;
  call.Path = path != nullptr ? path : "";
  call.Flags = flags;
  const size_t at = Log().size() - 1;
  const MixWaveHandle result = Core().OpenWave(session, path, instance, flags);
  Log()[at].Result = result;
  return result;
}

uint16_t MixFreeWave(MixSessionHandle session, MixWaveHandle wave) {
  MixCall& call = Record("MixFreeWave");
  call.Session = session;
  call.Wave = wave;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().FreeWave(session, wave);
  Log()[at].Result = result;
  return result;
}

uint16_t MixPlay(const PlayParams* params) {
  MixCall& call = Record("MixPlay");
  if (params != nullptr) call.Play = *params;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().Play(params);
  Log()[at].Result = result;
  return result;
}

uint16_t MixFlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall& call = Record("MixFlushChannel");
  call.Session = session;
  call.Channel = channel;
  call.Flags = flags;
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().FlushChannel(session, channel, flags);
  Log()[at].Result = result;
  return result;
}

uint16_t MixPump() {
  Record("MixPump");
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().Pump();
  Log()[at].Result = result;
  return result;
}

uint16_t MixGetInfo(MixerInfo* info) {
  Record("MixGetInfo");
  const size_t at = Log().size() - 1;
  const uint16_t result = Core().GetInfo(info);
  Log()[at].Result = result;
  return result;
}
