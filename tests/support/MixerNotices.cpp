#include "MixerNotices.h"

#include "TApplication.h"
#include "TMessage.h"
#include "mixer.h"

void WireMixerNotices() {
  static bool wired = false;
  if (wired) return;
  wired = true;
  MixSetNoticeSink(
      [](void*, MixWindowHandle window, uint16_t message) { PostMessage(window, message, 0, 0); },
      nullptr);
  Application->WatchReadable(MixNoticeFd(), [] { MixDeliverNotices(); });
}
