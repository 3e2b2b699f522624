/*
 * Turns help text into a list of topics, or refuses it with a reason and, where there is one, a
 * line number. Load reads a bounded amount from disk and hands it to Parse, which goes through the
 * text line by line, gathering topics and link targets in local lists. Links are resolved only
 * after the last line, so a topic may link to one further down. The member list is emptied first
 * and filled last, so a refusal in between leaves it empty.
 */
#include "HelpFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view TopicMark = "@@";
constexpr std::string_view TopicWord = "@@ topic ";
constexpr int MaxContext = 65535;

bool Fail(std::string* error, size_t line, const std::string& why) {
  if (error) *error = line ? "line " + std::to_string(line) + ": " + why : why;
  return false;
}

bool Blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// A decimal context number from 0 to MaxContext, digits only.
bool ParseContext(std::string_view s, int* context) {
  // Five characters are enough for 65535 and cannot overflow an int; "99999" gets past here and
  // falls to the MaxContext test.
  if (s.empty() || s.size() > 5) return false;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops at the first character that is no digit, so "12a" fails the end test; "-0"
  // would parse as 0 and needs the sign test.
  if (ec != std::errc() || end != s.data() + s.size() || s[0] == '-' || s[0] == '+') return false;
  if (value > MaxContext) return false;
  *context = value;
  return true;
}

// Checks the [[n|text]] links of one body line and collects their targets.
bool CheckLinks(std::string_view line, std::vector<int>* targets, std::string* why) {
  size_t pos = 0;
  while ((pos = line.find("[[", pos)) != std::string_view::npos) {
    size_t close = line.find("]]", pos + 2);
    if (close == std::string_view::npos) {
      *why = "link without \"]]\"";
      return false;
    }
    // In "See [[3|Pads]]" pos is 4 and close is 12, so inner is the 6 characters "3|Pads".
    std::string_view inner = line.substr(pos + 2, close - pos - 2);
    size_t bar = inner.find('|');
    int context = 0;
    if (bar == std::string_view::npos || !ParseContext(inner.substr(0, bar), &context) ||
        Blank(inner.substr(bar + 1))) {
      *why = "link is not [[number|text]]";
      return false;
    }
    targets->push_back(context);
    pos = close + 2;
  }
  return true;
}

void TrimBlankLines(std::vector<std::string_view>* lines) {
  while (!lines->empty() && Blank(lines->back())) lines->pop_back();
  auto first =
      std::find_if(lines->begin(), lines->end(), [](std::string_view l) { return !Blank(l); });
  lines->erase(lines->begin(), first);
}

}  // namespace

bool HelpFile::Load(const std::string& path, std::string* error) {
  topics_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, 0, "cannot open " + path);
  std::string text;
  // One byte more than the limit is asked for, so that a file that is too large shows itself
  // without being read whole.
  text.resize(MaxFileBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Meeting the end of the file early is normal and does not set the bad bit; gcount then gives
  // the real length.
  if (in.bad()) return Fail(error, 0, "cannot read " + path);
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > MaxFileBytes) return Fail(error, 0, path + " is too large");
  return Parse(text, error);
}

bool HelpFile::Parse(std::string_view text, std::string* error) {
  topics_.clear();
  if (text.find('\0') != std::string_view::npos) return Fail(error, 0, "not a text file");

  struct Pending {
    HelpTopic topic;
    // Views into `text`, copied into Body before Parse returns.
    std::vector<std::string_view> lines;
  };
  std::vector<Pending> parsed;
  std::vector<std::pair<int, size_t>> links;  // target, line number

  size_t lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Comment lines are dropped inside a body too, but only after being counted, so that reported
    // line numbers match the file.
    if (!line.empty() && line.front() == ';') continue;

    if (line.starts_with(TopicMark)) {
      if (!line.starts_with(TopicWord))
        return Fail(error, lineNo, "expected \"@@ topic <number> <title>\"");
      std::string_view rest = line.substr(TopicWord.size());
      size_t space = rest.find(' ');
      int context = 0;
      if (space == std::string_view::npos || !ParseContext(rest.substr(0, space), &context))
        return Fail(error, lineNo, "expected \"@@ topic <number> <title>\"");
      std::string_view title = rest.substr(space + 1);
      if (Blank(title)) return Fail(error, lineNo, "topic without a title");
      for (const Pending& p : parsed)
        if (p.topic.Context == context)
          return Fail(error, lineNo, "topic " + std::to_string(context) + " given twice");
      Pending p;
      p.topic.Context = context;
      p.topic.Title = std::string(title);
      parsed.push_back(std::move(p));
      continue;
    }

    if (parsed.empty()) {
      if (Blank(line)) continue;
      return Fail(error, lineNo, "text before the first topic");
    }
    std::vector<int> targets;
    std::string why;
    if (!CheckLinks(line, &targets, &why)) return Fail(error, lineNo, why);
    for (int t : targets) links.emplace_back(t, lineNo);
    parsed.back().lines.push_back(line);
  }

  if (parsed.empty()) return Fail(error, 0, "no topics");
  for (const auto& [target, line] : links) {
    const int wanted = target;
    bool found = std::any_of(parsed.begin(), parsed.end(),
                             [wanted](const Pending& p) { return p.topic.Context == wanted; });
    if (!found) return Fail(error, line, "link to missing topic " + std::to_string(target));
  }

  for (Pending& p : parsed) {
    TrimBlankLines(&p.lines);
    for (size_t i = 0; i < p.lines.size(); ++i) {
      if (i) p.topic.Body += '\n';
      p.topic.Body += p.lines[i];
    }
    topics_.push_back(std::move(p.topic));
  }
  return true;
}

// The pointer leads into topics_, so it holds only until the next Load or Parse.
const HelpTopic* HelpFile::Topic(int context) const {
  for (const HelpTopic& t : topics_)
    if (t.Context == context) return &t;
  return nullptr;
}
