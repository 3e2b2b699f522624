#include "MessageText.h"

#include <vector>

namespace tk {
namespace {

constexpr const char* Ellipsis = "\u2026";
// A place where a line may wrap that shows nothing: a run of characters
// without spaces gets one every WrapChars, so that the box's word wrap
// keeps it within the box's width.
constexpr const char* WrapHere = "\u200B";

// The characters of `line`, each as its UTF-8 bytes; a byte that starts no
// valid sequence stands for U+FFFD.
std::vector<std::string> Characters(std::string_view line) {
  std::vector<std::string> out;
  for (size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    bool valid = length > 0 && i + length <= line.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(line[i + k]) & 0xC0) == 0x80;
    if (valid && length > 1) {
      // Overlong forms and surrogates are no characters either.
      const auto second = static_cast<unsigned char>(line[i + 1]);
      valid = !(lead == 0xC0 || lead == 0xC1 || (lead == 0xE0 && second < 0xA0) ||
                (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
                lead > 0xF4 || (lead == 0xF4 && second >= 0x90));
    }
    if (!valid) {
      out.emplace_back("\uFFFD");
      ++i;
      continue;
    }
    out.emplace_back(line.substr(i, length));
    i += length;
  }
  return out;
}

// `line` within MaxLineChars characters, with wrap places in long runs.
std::string FitLine(std::string_view line, size_t* rows) {
  std::vector<std::string> chars = Characters(line);
  if (chars.size() > MaxLineChars) {
    // The end tells as much as the beginning: a path's file name, a
    // message's place in the file.
    const size_t tail = MaxLineChars / 3;
    const size_t head = MaxLineChars - tail - 1;
    chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(head),
                chars.end() - static_cast<std::ptrdiff_t>(tail));
    chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(head), Ellipsis);
  }
  std::string out;
  size_t run = 0;
  for (const std::string& c : chars) {
    run = c == " " ? 0 : run + 1;
    if (run > WrapChars) {
      out += WrapHere;
      run = 1;
    }
    out += c;
  }
  *rows = chars.empty() ? 1 : (chars.size() + WrapChars - 1) / WrapChars;
  return out;
}

}  // namespace

std::string FitMessageText(std::string_view text) {
  std::string out;
  size_t used = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    size_t rows = 0;
    const std::string line = FitLine(text.substr(start, end - start), &rows);
    const bool last = end == text.size();
    if (used + rows > MaxRows || (used + rows == MaxRows && !last)) {
      out += Ellipsis;
      return out;
    }
    used += rows;
    out += line;
    if (last) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace tk
