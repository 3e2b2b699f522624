#include "DisplayProbe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QLibraryInfo>
#include <QString>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tk {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The connection of the last X server reached, held until the platform has
// its own (see ReleaseDisplayProbe).
xcb_connection_t* heldConnection = nullptr;

bool XReachable(std::string* why) {
  const std::string display = Env("DISPLAY");
  if (display.empty()) {
    *why = "DISPLAY is not set";
    return false;
  }
  // An X server resetting after its last client left refuses connections
  // for a moment; a few tries over 0.2 s get past that.
  xcb_connection_t* connection = nullptr;
  int error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) usleep(100 * 1000);
    connection = xcb_connect(nullptr, nullptr);
    error = xcb_connection_has_error(connection);
    if (error != XCB_CONN_ERROR) break;
    xcb_disconnect(connection);
    connection = nullptr;
  }
  if (error == 0) {
    ReleaseDisplayProbe();
    heldConnection = connection;
  } else if (connection) {
    xcb_disconnect(connection);
  }
  switch (error) {
    case 0:
      return true;
    case XCB_CONN_CLOSED_PARSE_ERR:
      *why = "DISPLAY=" + display + " names no display";
      return false;
    case XCB_CONN_ERROR:
      *why = "cannot connect to an X server at DISPLAY=" + display +
             " (none runs there, or it does not let this user in)";
      return false;
    default:
      *why = "the X server at DISPLAY=" + display + " refused the connection";
      return false;
  }
}

// Qt's Wayland plugins come in a package of their own (qt6-wayland).
bool WaylandPluginInstalled() {
  std::vector<std::string> dirs;
  const std::string extra = Env("QT_PLUGIN_PATH");
  for (size_t start = 0; start < extra.size();) {
    size_t end = extra.find(':', start);
    if (end == std::string::npos) end = extra.size();
    if (end > start) dirs.push_back(extra.substr(start, end - start));
    start = end + 1;
  }
  dirs.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString());
  for (const std::string& dir : dirs) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/platforms", ec)) {
      if (entry.path().filename().string().rfind("libqwayland", 0) == 0) return true;
    }
  }
  return false;
}

// As libwayland-client's wl_display_connect finds the compositor:
// WAYLAND_SOCKET is a connection handed down; else WAYLAND_DISPLAY
// ("wayland-0" when unset) is a socket path, absolute or under
// XDG_RUNTIME_DIR.
bool WaylandReachable(std::string* why) {
  if (!WaylandPluginInstalled()) {
    *why = "Qt's Wayland platform plugin is not installed (package qt6-wayland)";
    return false;
  }
  if (!Env("WAYLAND_SOCKET").empty()) return true;
  std::string name = Env("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";
  std::string path = name;
  if (name[0] != '/') {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) {
      *why = "XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY=" + name + " names no socket";
      return false;
    }
    path = runtime + "/" + name;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) {
    *why = "the Wayland socket path " + path + " is too long";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool connected =
      fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  const int error = errno;
  if (fd >= 0) close(fd);
  if (!connected) {
    *why = "cannot connect to a Wayland compositor at " + path + " (" + std::strerror(error) + ")";
    return false;
  }
  return true;
}

// The platform tried first when QT_QPA_PLATFORM is unset; the one place
// that states the choice. X, unless XDG_SESSION_TYPE is "wayland" and
// neither XDG_CURRENT_DESKTOP nor XDG_SESSION_DESKTOP names GNOME. This is
// the program's own preference, not Qt's: Qt 6.4 (Debian 12's 6.4.2, which
// the program builds on), left to itself, tries "wayland;xcb" whenever
// WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland", GNOME or not,
// and "xcb" otherwise (QT_LOGGING_RULES=qt.qpa.plugin=true shows it). Qt's
// order never applies here, since TApplication hands Qt the platform the
// probe reached. Look at this again whenever the Qt the program builds on
// moves past 6.4.
#if QT_VERSION_MAJOR != 6 || QT_VERSION_MINOR != 4
#warning "the platform choice was checked against Qt 6.4: check PreferredPlatform against this Qt"
#endif
std::string PreferredPlatform() {
  const bool waylandSession = Env("XDG_SESSION_TYPE") == "wayland" &&
                              Lower(Env("XDG_CURRENT_DESKTOP")).find("gnome") ==
                                  std::string::npos &&
                              Lower(Env("XDG_SESSION_DESKTOP")).find("gnome") == std::string::npos;
  return waylandSession ? "wayland" : "xcb";
}

}  // namespace

std::vector<std::string> CandidatePlatforms() {
  std::vector<std::string> names;
  const std::string list = Env("QT_QPA_PLATFORM");
  if (!list.empty()) {
    // "a;b" lists fall-backs, "name:options" carries options.
    for (size_t start = 0; start <= list.size();) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string name = list.substr(start, end - start);
      name = name.substr(0, name.find(':'));
      if (!name.empty()) names.push_back(name);
      start = end + 1;
    }
    return names;
  }
  // The preferred platform first, then the other one: Wayland after X
  // only where WAYLAND_DISPLAY names it.
  names.push_back(PreferredPlatform());
  if (names.front() == "wayland")
    names.push_back("xcb");
  else if (!Env("WAYLAND_DISPLAY").empty())
    names.push_back("wayland");
  return names;
}

void ReleaseDisplayProbe() {
  if (heldConnection) xcb_disconnect(heldConnection);
  heldConnection = nullptr;
}

bool PlatformReachable(const std::string& platform, std::string* why) {
  std::string reason;
  bool reachable = true;
  if (platform == "xcb") {
    reachable = XReachable(&reason);
  } else if (platform.rfind("wayland", 0) == 0) {
    reachable = WaylandReachable(&reason);
  }
  if (!reachable && why) *why = reason;
  return reachable;
}

}  // namespace tk
