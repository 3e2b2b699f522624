// The output a mix of kind `kind` plays on: the sound server's own output
// or SDL's for the device, the silent one, or the offline one. Shared by a
// session's main mix and its cue mix.
//
// Threads: UI thread.
#pragma once

#include <memory>

#include "AudioOutput.h"
#include "MixEngine.h"

namespace mixcore {

std::unique_ptr<AudioOutput> MakeOutput(MixOutputKind kind, MixEngine& engine, int noticeFd);

}  // namespace mixcore
