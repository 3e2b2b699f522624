/*
 * Keeps one callback per event in file-level variables; setting a watcher replaces the former one,
 * and a notice without a watcher does nothing.
 */
#include "SlotWatch.h"

#include <utility>

namespace {
std::function<void()> playWatcher;
std::function<void(int)> captionWatcher;
}  // namespace

void WatchPlays(std::function<void()> played) { playWatcher = std::move(played); }
void WatchCaptions(std::function<void(int)> changed) { captionWatcher = std::move(changed); }

void PlayAskedFor() {
  if (playWatcher) playWatcher();
}

void CaptionChanged(int slot) {
  if (captionWatcher) captionWatcher(slot);
}
