// The one entry point every fuzz target defines, as libFuzzer calls it. The
// same sources build into a fuzzer (clang, -DJINGLER_FUZZ=ON) and into a
// replayer (ReplayMain.cpp) that the tests run over the kept inputs.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
