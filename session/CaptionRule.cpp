/*
 * Counts and cuts UTF-8 text at its lead bytes and takes a caption from a path by plain string
 * search; nothing here applies MaxCaptionChars by itself.
 */
#include "CaptionRule.h"

std::size_t CaptionChars(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    // Continuation bytes are 10xxxxxx, so "é" (C3 A9) counts once, at C3.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string FirstCaptionChars(const std::string& text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == chars) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::string CaptionFromFileName(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  if (dot == std::string::npos) return {};
  return name.substr(0, dot);
}
