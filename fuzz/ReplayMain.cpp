// Runs a fuzz target once over every file named, or every file inside each
// folder named: the kept corpus and the inputs that once found a fault.
// A fault shows as a crash, a sanitizer report, or the alarm for an input
// that runs ten seconds (each input's name goes to stderr before it runs,
// so the last one named is the culprit); the exit code is 0 when
// every input ran, 1 when one could not be read or none was found.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

constexpr unsigned kSecondsPerInput = 10;

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // An input that hangs again fails here, named, rather than at the test's
  // overall limit. The fuzzer counts one second as a hang; this allows ten,
  // for sanitizer builds on a busy machine.
  std::fprintf(stderr, "%s\n", path.c_str());
  ::alarm(kSecondsPerInput);
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  ::alarm(0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  size_t ran = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        ok = RunFile(file) && ok;
        ++ran;
      }
    } else {
      ok = RunFile(path) && ok;
      ++ran;
    }
  }
  std::printf("%zu inputs replayed\n", ran);
  return ok && ran > 0 ? 0 : 1;
}
