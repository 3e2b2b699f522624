// The reasons a wave does not load, worded for an operator. They complete
// the sentence the caller begins ("… cannot be loaded: <reason>").
#pragma once

#include <cstdint>
#include <string>

namespace mixcore {

// A wave of `bytes` bytes of 16-bit samples passes the limit.
std::string TooLargeReason(uint64_t bytes);

// Why libsndfile refused to open the file, from its error code (sf_error):
// the four public codes have words of ours; for the others, libsndfile's
// own description of that code, unless it speaks of the library itself.
std::string UnreadableReason(int code);

// Why open(2) or fstat(2) failed, from errno.
std::string OpenFailureReason(int code);

}  // namespace mixcore
