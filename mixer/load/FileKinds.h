// The kinds of sound file the wave loader reads, as the decoder lists its
// major formats. Behind MixReadableFileKinds.
#pragma once

#include <vector>

#include "mixer.h"

namespace mixcore {

// Built once, on first use, and kept for the run. Kinds whose layout is not
// in the file's own data (header-less raw data, Sound Designer II) are left
// out. Any thread.
const std::vector<MixFileKind>& ReadableFileKinds();

}  // namespace mixcore
