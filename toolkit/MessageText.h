// What a message box shows of its text. A message may quote what a file
// holds (a parser's last token, a caption, a path), which can be a
// megabyte without a space or end in bytes that are no UTF-8: shown whole,
// the box outgrows the screen and its button with it. Here a line longer
// than MaxLineChars keeps its beginning and its end around "…", a long run
// without spaces may be wrapped, invalid bytes become U+FFFD, and lines past
// the box's room give way to one "…". The one place that decides it, for
// every box the toolkit shows; no Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

inline constexpr size_t MaxLineChars = 100;
// Rows of about WrapChars characters the box has room for.
inline constexpr size_t MaxRows = 28;
inline constexpr size_t WrapChars = 70;

std::string FitMessageText(std::string_view text);

}  // namespace tk
