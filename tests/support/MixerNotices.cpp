#include "MixerNotices.h"

#include <unistd.h>

#include <cstdint>

#include "TApplication.h"
#include "TMessage.h"
#include "mixer.h"

namespace {

bool held = false;

}  // namespace

void HoldMixerNotices(bool hold) { held = hold; }

void WireMixerNotices() {
  static bool wired = false;
  if (wired) return;
  wired = true;
  MixSetNoticeSink(
      [](void*, MixWindowHandle window, uint16_t message) { PostMessage(window, message, 0, 0); },
      nullptr);
  Application->WatchReadable(MixNoticeFd(), [] {
    if (!held) {
      MixDeliverNotices();
      return;
    }
    // Emptied, so the watch does not fire again at once; what waits is
    // found again at the next delivery.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(MixNoticeFd(), &count, sizeof count);
  });
}
