#include "LoadWording.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace mixcore {
namespace {

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// libsndfile's description of a code past the public four, as a finer
// reason ("No 'data' chunk marker"): its closing stop dropped, the lead
// that names the file kind ("Error in WAV file. ") cut, the first letter
// lowered. Descriptions of the library's own state mean nothing to an
// operator; those become the general reason.
std::string FinerReason(int code) {
  std::string reason = sf_error_number(code);
  while (!reason.empty() && (reason.back() == '.' || reason.back() == '\n' || reason.back() == ' '))
    reason.pop_back();
  const std::string lower = Lowered(reason);
  if (reason.empty() || lower.find("sndfile") != std::string::npos ||
      lower.find("sf_") != std::string::npos || lower.find("internal") != std::string::npos)
    return "its header is damaged or of an unknown kind";
  if (lower.rfind("error in ", 0) == 0) {
    const size_t dot = reason.find(". ");
    if (dot != std::string::npos) reason = reason.substr(dot + 2);
  }
  reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

}  // namespace

std::string TooLargeReason(uint64_t bytes) {
  const uint64_t mib = (bytes + (uint64_t{1} << 20) - 1) >> 20;
  return "it is too large to hold in memory (" + std::to_string(mib) + " MiB)";
}

std::string UnreadableReason(int code) {
  switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      return "its format is unknown";
    case SF_ERR_SYSTEM:
      return "it could not be read";
    case SF_ERR_MALFORMED_FILE:
      return "its header is damaged";
    case SF_ERR_UNSUPPORTED_ENCODING:
      return "its encoding is not supported";
    default:
      return FinerReason(code);
  }
}

std::string OpenFailureReason(int code) {
  if (code == ENOENT || code == ENOTDIR) return "the file does not exist";
  if (code == EACCES) return "it may not be read (permission denied)";
  return std::string("it cannot be opened: ") + std::strerror(code);
}

}  // namespace mixcore
