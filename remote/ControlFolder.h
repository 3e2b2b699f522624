// Where the control socket lives: $XDG_RUNTIME_DIR/jingler/control, in a
// folder that only its user may enter. Both ends refuse a folder or socket
// that another user owns or others may enter: whoever owns it could read
// the commands or answer in the program's place.
#pragma once

#include <string>

class ControlFolder {
 public:
  // The folder, made (mode 0700) when `create` and it is missing. Empty,
  // with a one-line reason, when $XDG_RUNTIME_DIR is unset, the folder is
  // missing (and not to be made), or it is not a plain folder of this user
  // closed to others.
  static std::string Find(bool create, std::string* why);

  // The socket's path in `folder`, and the lock file's that the instance
  // owning the socket holds.
  static std::string SocketPath(const std::string& folder) { return folder + "/control"; }
  static std::string LockPath(const std::string& folder) { return folder + "/control.lock"; }

  // Whether what `path` names (not followed, if a link) belongs to this
  // user; false with a reason otherwise. True, with `*exists` false, when
  // nothing is there.
  static bool Ours(const std::string& path, bool* exists, std::string* why);
};
