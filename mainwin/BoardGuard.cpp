/*
 * Takes a fresh stamp of the file about to be overwritten and asks the operator only if it differs
 * from the one remembered for that same path.
 */
#include "BoardGuard.h"

#include <filesystem>

#include "BoardFile.h"
#include "TApplication.h"

namespace fs = std::filesystem;

namespace {

std::string Normal(const std::string& path) {
  std::error_code ec;
  // Resolves links in the part of the path that exists, so a file not there yet still gets a
  // comparable name.
  const fs::path normal = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? path : normal.string();
}

}  // namespace

void BoardGuard::Remember(const std::string& path, const BoardStamp& stamp) {
  path_ = Normal(path);
  stamp_ = stamp;
}

BoardGuard::Choice BoardGuard::BeforeWrite(const std::string& path) const {
  if (path_.empty() || Normal(path) != path_) return Choice::Write;
  if (!BoardStamp::Of(path, BoardMaxBytes).ChangedSince(stamp_)) return Choice::Write;
  switch (Application->Ask("The board was changed by another program. Overwrite it?",
                           {"Overwrite", "Save As...", "Cancel"})) {
    case 0:
      return Choice::Write;
    case 1:
      return Choice::SaveElsewhere;
    // Any answer but the first two leaves the file alone.
    default:
      return Choice::Cancel;
  }
}
