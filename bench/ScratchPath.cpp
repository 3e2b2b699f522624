/*
 * Joins names to a temporary folder held by a function-local static, whose constructor and
 * destructor bound the folder's life.
 */
#include "ScratchPath.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

namespace {

struct ScratchDir {
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "jingler-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place; on failure path stays empty and the destructor removes
    // nothing.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

std::string ScratchPath(const std::string& name) {
  static const ScratchDir dir;
  return dir.path + "/" + name;
}
