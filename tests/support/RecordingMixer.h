// A stand-in for the `mixer` target in tests: it defines the eleven Mix*
// calls and the two that start and cancel background loads, records each call with its arguments (records copied at the call)
// and its result, and forwards to the real mixer core, so a test sees the
// exact call sequence and still hears real samples through the offline
// output. Link `recording_mixer` instead of `mixer`. UI thread, as the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mixer.h"

struct MixCall {
  std::string Name;  // "MixPlay", ...
  MixSessionHandle Session = 0;
  int16_t Channel = 0;
  uint32_t Flags = 0;
  uint16_t Active = 0;
  MixWaveHandle Wave = 0;
  MixLoadHandle Load = 0;
  std::string Path;
  PlayParams Play{};
  MixerConfig Config{};
  uint32_t Result = 0;

  // The call as one line, e.g. "MixFreeWave(1, 3)" or
  // "MixConfigureInit(Size=10 Flags=3 Channels=1 SamplingRate=11)";
  // "MixBeginLoad(1, \"/a.wav\", 1)", "MixCancelLoad(2)".
  std::string Text() const;
};

// A session's handle as the call texts show it.
inline std::string SessionText(MixSessionHandle session) { return std::to_string(session); }

const std::vector<MixCall>& RecordedMixCalls();
void ClearRecordedMixCalls();

// Holds every background load of a file whose path contains `pathPart`
// before it reads anything, until called again with another part or "".
void HoldLoadsOf(const std::string& pathPart);

// Text() of every recorded call, in order; `skipPumps` leaves out MixPump.
std::vector<std::string> RecordedMixCallTexts(bool skipPumps = false);

// Text() of the recorded calls named `name`, in order.
std::vector<std::string> RecordedMixCallsNamed(const std::string& name);

// The lines Text() gives, for building expected sequences.
std::string PlayText(const PlayParams& play);
std::string ConfigText(const MixerConfig& config);
