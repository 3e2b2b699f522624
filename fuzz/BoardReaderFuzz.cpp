// The board reader on arbitrary text: it must refuse or accept without a
// fault, and what it accepts must come back unchanged through the writer
// (a board saved and loaded again is the same board).
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "BoardFormat.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BoardError error;
  const std::optional<StoredBoard> board = ParseBoard(text, &error);
  if (!board) {
    if (error.Message.empty()) {
      std::fprintf(stderr, "refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  const std::string written = FormatBoard(*board);
  const std::optional<StoredBoard> again = ParseBoard(written, &error);
  if (!again || !(again->Setup == board->Setup) || again->Waves != board->Waves) {
    std::fprintf(stderr, "a board read back differs from the one written: %s\n",
                 error.Text().c_str());
    std::abort();
  }
  return 0;
}
