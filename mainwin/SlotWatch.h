// What another window of the program needs to hear from the main window
// without the main window knowing it: that a play was asked for (by a key,
// a click, the timed loop or a remote command) and that a slot's caption
// changed. One watcher each; an empty function removes it. UI thread.
#pragma once

#include <functional>

void WatchPlays(std::function<void()> played);
void WatchCaptions(std::function<void(int slot)> changed);

// For the main window: tells the watchers.
void PlayAskedFor();
void CaptionChanged(int slot);
