// The program's help file: numbered topics, each with a title and a body.
//
// Format (plain UTF-8 text):
//   ; comment                       ignored, as are blank lines before the first topic
//   @@ topic <number> <title>       starts the topic shown for help context <number>
//   body lines                      up to the next "@@ topic" line
// In a body: a blank line ends a paragraph, "- " starts a list item (indented
// lines continue it), "## " starts a heading, and [[<number>|<text>]] links
// to another topic of the file.
//
// A file that does not follow the format is refused as a whole, so a broken
// help file never shows half its topics: every request then finds no topic.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct HelpTopic {
  int Context = 0;
  std::string Title;
  std::string Body;  // the body lines as written, joined with '\n'
};

class HelpFile {
 public:
  // Files larger than this are refused unread.
  static constexpr size_t MaxFileBytes = 1 << 20;

  // Reads and parses `path`. On failure the file holds no topics and `error`
  // (if given) tells why, with the line number where there is one.
  bool Load(const std::string& path, std::string* error = nullptr);
  bool Parse(std::string_view text, std::string* error = nullptr);

  // The topic for `context`, or nullptr.
  const HelpTopic* Topic(int context) const;
  const std::vector<HelpTopic>& Topics() const { return topics_; }

 private:
  std::vector<HelpTopic> topics_;
};
