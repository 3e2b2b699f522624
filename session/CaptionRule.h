// The rule a play button's caption follows: at most 12 characters, counted
// and cut as whole UTF-8 characters, and a caption taken from a sound
// file's name is that name up to its first ".".
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t MaxCaptionChars = 12;

// Characters (not bytes) of a UTF-8 text.
std::size_t CaptionChars(const std::string& text);

// The first `chars` characters of a UTF-8 text; the whole text when shorter.
std::string FirstCaptionChars(const std::string& text, std::size_t chars);

// The caption a file's path suggests: its name up to the first ".", empty
// when the name has no "." or begins with one.
std::string CaptionFromFileName(const std::string& path);
