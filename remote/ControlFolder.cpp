/*
 * Locates the folder for the control socket and checks ownership through lstat, so that a symbolic
 * link is judged itself and not by its target. Find runs its tests in order and stops at the first
 * that fails; a folder it has just made goes through the same tests as an old one. Ours applies
 * the ownership test to a single path.
 */
#include "ControlFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string ControlFolder::Find(bool create, std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') {
    *why = "XDG_RUNTIME_DIR is not set, so there is no control socket";
    return {};
  }
  const std::string folder = std::string(runtime) + "/jingler";
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot make " + folder + ": " + std::strerror(errno);
    return {};
  }
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0) {
    *why = errno == ENOENT ? "no Jingler is running (" + folder + " does not exist)"
                           : folder + ": " + std::strerror(errno);
    return {};
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = folder + " is not a folder";
    return {};
  }
  if (st.st_uid != ::getuid()) {
    *why = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return {};
  }
  // 077 selects the group and other bits: mode 0750 leaves 050 and is reported as 750.
  if ((st.st_mode & 077) != 0) {
    *why = folder + " may be entered by other users (mode " +
           std::to_string((st.st_mode >> 6) & 7) + std::to_string((st.st_mode >> 3) & 7) +
           std::to_string(st.st_mode & 7) + ", not 700)";
    return {};
  }
  return folder;
}

bool ControlFolder::Ours(const std::string& path, bool* exists, std::string* why) {
  struct stat st;
  *exists = ::lstat(path.c_str(), &st) == 0;
  // Any lstat failure counts as nothing there, not just ENOENT.
  if (!*exists) return true;
  if (st.st_uid != ::getuid()) {
    *why = path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    return false;
  }
  return true;
}
