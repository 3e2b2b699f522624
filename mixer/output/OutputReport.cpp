/*
 * Words the output's changes of state as lines on stderr. Process-wide flags remember whether a
 * device was ever reached, which decides how Missing words its line, and which of the once-only
 * lines have been printed.
 */
#include "OutputReport.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace mixcore {
namespace {

// Relaxed order is enough for these flags: each stands alone and publishes no other data.
std::atomic<bool> reached{false};
std::atomic<bool> toldNone{false};
std::atomic<bool> toldNoRewrites{false};

// Null and empty reasons both give way to the fallback text.
const char* Reason(const char* reason, const char* otherwise) {
  return reason != nullptr && *reason != '\0' ? reason : otherwise;
}

// A device's name comes from a board or a remote command: control bytes are
// shown as '?', so that a name can never steer the terminal.
std::string Printable(const char* name) {
  std::string text(name != nullptr ? name : "");
  // The cast keeps bytes from 0x80 up out of the test where char is signed, so a UTF-8 letter such
  // as C3 A9 passes unchanged.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

}  // namespace

void OutputReport::Reached() { reached.store(true, std::memory_order_relaxed); }

void OutputReport::Missing(const char* reason) {
  // Once a device has been reached, every call prints a loss; before that, only the first prints
  // that there is none.
  if (reached.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "jingler: the audio output was lost (%s); playing silently meanwhile\n",
                 Reason(reason, "the device stopped"));
    return;
  }
  // The exchange returns the old value, so of several threads arriving together just one prints.
  if (toldNone.exchange(true, std::memory_order_relaxed)) return;
  std::fprintf(stderr, "jingler: no audio output available (%s); playing silently\n",
               Reason(reason, "the device did not open"));
}

void OutputReport::Back() {
  // Marks the output as reached, so a later Missing reports a loss.
  Reached();
  std::fprintf(stderr, "jingler: the audio output is back\n");
}

void OutputReport::RanDry(uint32_t bufferedMs) {
  std::fprintf(stderr, "jingler: the sound server ran dry; the output now keeps %u ms buffered\n",
               static_cast<unsigned>(bufferedMs));
}

void OutputReport::NoRewrites() {
  if (toldNoRewrites.exchange(true, std::memory_order_relaxed)) return;
  std::fprintf(stderr,
               "jingler: the sound server does not take rewrites of its buffer; "
               "a press waits behind what is buffered\n");
}

void OutputReport::DeviceGone(const char* output, const char* device) {
  std::fprintf(
      stderr,
      "jingler: the %s's device \"%s\" is not there; playing on the default device meanwhile\n",
      output, Printable(device).c_str());
}

void OutputReport::DeviceBack(const char* output, const char* device) {
  std::fprintf(stderr, "jingler: the %s plays on \"%s\" again\n", output,
               Printable(device).c_str());
}

void OutputReport::ResetForTest() {
  reached.store(false);
  toldNone.store(false);
  toldNoRewrites.store(false);
}

}  // namespace mixcore
