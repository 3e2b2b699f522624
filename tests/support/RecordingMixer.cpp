/*
 * The Mix* calls here share one path: Call() starts an entry, the function fills in the arguments
 * it keeps, and Logged() appends the entry, runs the forwarded core call and stores its result.
 * The log is one vector for the whole process, without a lock, and grows until
 * ClearRecordedMixCalls() empties it. The Recorded* functions read that same vector, either as
 * entries or as the lines MixCall::Text() makes of them.
 */
#include "RecordingMixer.h"

#include "LoadJob.h"
#include "MixerCore.h"

namespace {

std::vector<MixCall>& Log() {
  static std::vector<MixCall> log;
  return log;
}

// The session stays 0 for calls without a session argument of their own, such as MixPump and
// MixCancelLoad.
MixCall Call(const char* name, MixSessionHandle session = 0) {
  MixCall call;
  call.Name = name;
  call.Session = session;
  return call;
}

// Records `call` before forwarding, so a call made from inside another (none
// today) would still appear in calling order; the entry is found again by
// index, as the log may grow meanwhile.
template <class Forward>
auto Logged(MixCall call, Forward forward) {
  Log().push_back(std::move(call));
  const size_t at = Log().size() - 1;
  const auto result = forward();
  // The entry shows Result 0 until this line. The index holds only if nothing clears the log
  // during forward().
  Log()[at].Result = result;
  return result;
}

mixcore::MixerCore& Core() { return mixcore::MixerCore::Instance(); }

// For unsigned values. A channel can be negative and goes through std::to_string instead: N(-1)
// would give 18446744073709551615.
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

// The name picks the format, and a name without a branch falls to the last line: MixPump gives
// "MixPump()". A new call that takes arguments needs a branch here, or its text leaves them out.
// The result is in no text.
std::string MixCall::Text() const {
  const std::string s = N(Session);
  if (Name == "MixConfigureInit") return ConfigText(Config);
  if (Name == "MixActivate") return Name + "(" + s + ", " + N(Active) + ")";
  if (Name == "MixOpenChannel" || Name == "MixCloseChannel" || Name == "MixFlushChannel") {
    return Name + "(" + s + ", " + std::to_string(Channel) + ", " + N(Flags) + ")";
  }
  if (Name == "MixCloseSession") return Name + "(" + s + ")";
  if (Name == "MixBeginLoad") return Name + "(" + s + ", \"" + Path + "\", " + N(Flags) + ")";
  if (Name == "MixCancelLoad") return Name + "(" + N(Load) + ")";
  if (Name == "MixOpenWave") return Name + "(" + s + ", \"" + Path + "\", 0, " + N(Flags) + ")";
  if (Name == "MixFreeWave") return Name + "(" + s + ", " + N(Wave) + ")";
  // The session printed comes from Play, as MixPlay leaves the entry's own Session at 0.
  if (Name == "MixPlay") return PlayText(Play);
  return Name + "()";
}

// This is the live log, not a copy: later calls add to it and may move its elements.
const std::vector<MixCall>& RecordedMixCalls() { return Log(); }

// Empties the log only; a hold set by HoldLoadsOf stays in force.
void ClearRecordedMixCalls() { Log().clear(); }

void HoldLoadsOf(const std::string& pathPart) { mixcore::LoadJob::HoldLoadsForTest(pathPart); }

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
    // The whole name has to match, so "MixOpen" finds no MixOpenWave.
    if (call.Name == name) texts.push_back(call.Text());
  }
  return texts;
}

MixSessionHandle MixConfigureInit(const MixerConfig* config) {
  MixCall call = Call("MixConfigureInit");
  // Copied before the core runs, so later changes to the caller's record do not reach the log. For
  // null the entry keeps its defaults, while the core still gets the null.
  if (config != nullptr) call.Config = *config;
  return Logged(call, [&] { return Core().ConfigureInit(config); });
}

uint16_t MixActivate(MixSessionHandle session, uint16_t active) {
  MixCall call = Call("MixActivate", session);
  call.Active = active;
  return Logged(call, [&] { return Core().Activate(session, active); });
}

uint16_t MixOpenChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall call = Call("MixOpenChannel", session);
  call.Channel = channel;
  call.Flags = flags;
  return Logged(call, [&] { return Core().OpenChannel(session, channel, flags); });
}

uint16_t MixCloseChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall call = Call("MixCloseChannel", session);
  call.Channel = channel;
  call.Flags = flags;
  return Logged(call, [&] { return Core().CloseChannel(session, channel, flags); });
}

uint16_t MixCloseSession(MixSessionHandle session) {
  return Logged(Call("MixCloseSession", session), [&] { return Core().CloseSession(session); });
}

MixWaveHandle MixOpenWave(MixSessionHandle session, const char* path, uint16_t instance,
                          uint32_t flags) {
  MixCall call = Call("MixOpenWave", session);
  // A std::string cannot be built from null, so a null path is logged as ""; the core gets the
  // pointer unchanged.
  call.Path = path != nullptr ? path : "";
  call.Flags = flags;
  return Logged(call, [&] { return Core().OpenWave(session, path, instance, flags); });
}

uint16_t MixFreeWave(MixSessionHandle session, MixWaveHandle wave) {
  MixCall call = Call("MixFreeWave", session);
  call.Wave = wave;
  return Logged(call, [&] { return Core().FreeWave(session, wave); });
}

uint16_t MixPlay(const PlayParams* params) {
  MixCall call = Call("MixPlay");
  if (params != nullptr) call.Play = *params;
  return Logged(call, [&] { return Core().Play(params); });
}

uint16_t MixFlushChannel(MixSessionHandle session, int16_t channel, uint32_t flags) {
  MixCall call = Call("MixFlushChannel", session);
  call.Channel = channel;
  call.Flags = flags;
  return Logged(call, [&] { return Core().FlushChannel(session, channel, flags); });
}

uint16_t MixPump() {
  return Logged(Call("MixPump"), [] { return Core().Pump(); });
}

uint16_t MixGetInfo(MixerInfo* info) {
  return Logged(Call("MixGetInfo"), [&] { return Core().GetInfo(info); });
}

MixLoadHandle MixBeginLoad(MixSessionHandle session, const char* path, uint32_t flags) {
  MixCall call = Call("MixBeginLoad", session);
  call.Path = path != nullptr ? path : "";
  call.Flags = flags;
  return Logged(call, [&] { return Core().BeginLoad(session, path, flags); });
}

uint16_t MixCancelLoad(MixLoadHandle load) {
  MixCall call = Call("MixCancelLoad");
  call.Load = load;
  return Logged(call, [&] { return Core().CancelLoad(load); });
}
