// Toolkit-private: which of Qt's platforms can open a display here, found
// by connecting the way the platform plugins do, so that a missing display
// ends the program with a message instead of Qt's abort.
#pragma once

#include <string>
#include <vector>

namespace tk {

// The platforms to try, in order, each name without its ":options":
// QT_QPA_PLATFORM's list when it is set; else the preferred platform
// (PreferredPlatform in DisplayProbe.cpp states the choice, and how it
// stands to Qt's own) followed by the other one, Wayland after X only where
// WAYLAND_DISPLAY names it.
std::vector<std::string> CandidatePlatforms();

// Whether `platform` can open its display now. "xcb" connects to the X
// server that DISPLAY names (any transport, authorisation included);
// "wayland…" needs Qt's Wayland plugin and connects to the compositor's
// socket as libwayland-client finds it. Other platforms (offscreen, vnc…)
// need no display and count as available. When not, `why` gets a one-line
// reason. An X server reached keeps this connection until
// ReleaseDisplayProbe: a server whose last client leaves resets itself (Xvfb,
// a bare xinit) and refuses the platform's own connection meanwhile. UI
// thread; blocks for as long as connecting takes.
bool PlatformReachable(const std::string& platform, std::string* why);

// Closes the connection PlatformReachable kept, if any. Call once the
// platform has connected. UI thread.
void ReleaseDisplayProbe();

}  // namespace tk
