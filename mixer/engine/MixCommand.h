// What the UI thread asks of a session's mixing engine. Commands travel
// through the engine's command ring and take effect at the start of the next
// buffer mixed, in the order they were sent.
#pragma once

#include <cstdint>

#include "LevelRamp.h"
#include "mixer.h"

namespace mixcore {

// One play, as the engine keeps it: a copy of what the request asked for,
// with the wave resolved to its samples. The samples stay valid until the
// engine has applied a CutWave command for the wave.
struct PlayEntry {
  const int16_t* samples = nullptr;  // interleaved, session channel count
  uint32_t frames = 0;
  uint32_t position = 0;  // next frame to mix
  MixWaveHandle wave = 0;
  MixWindowHandle notifyWindow = 0;
  uint16_t loopsLeft = 0;    // repeats still to come; kLoopForever = until cut
  uint16_t loopsQueued = 0;  // loopsLeft as it was queued: what a rewind restores
  bool heard = false;        // some of it has been mixed: a cut must fade it
  LevelRamp level;           // its wave's level; starts at the level sent with the play
};

inline constexpr uint16_t kLoopForever = 0xFFFF;

struct MixCommand {
  enum class Kind : uint8_t {
    Play,           // play: start or queue `play` on `channel` per `flags`
    Flush,          // cut what sounds and is queued on the channels of `mask`
    OpenChannels,   // open the channels of `mask`
    CloseChannels,  // cut and close the channels of `mask`
    CutWave,        // cut and drop every play of `wave`; after this the engine
                    // never reads the wave's samples again
    Hold,           // fade the whole output out and hold the plays where they are
    Release,        // go on from where Hold left the plays, fading in
    WaveLevel,      // every play of `wave` moves to `gain`
    ChannelLevel,   // the channels of `mask` move to `gain`
    MasterLevel,    // the master moves to `gain`
    Fade,           // the sounding channels of `mask` fade to `gain` over `frames`
    Limiter,        // the master limiter on (`flags` 1) or off (0)
  };
  Kind kind = Kind::Play;
  uint8_t mask = 0;
  int16_t channel = 0;
  uint32_t flags = 0;
  MixWaveHandle wave = 0;
  float gain = 1.0f;    // linear, 1 = unity, 0 = off
  uint32_t frames = 0;  // length of a fade
  PlayEntry play;
};

}  // namespace mixcore
