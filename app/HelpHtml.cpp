/*
 * Builds the HTML of one topic. The title is only escaped; the body goes line by line into a
 * Writer, which holds back the current paragraph or list item until a later line or Finish shows
 * that it has ended. The joined text then passes through Inline, which makes the links and escapes
 * the rest, so markup typed in a topic appears as plain characters.
 */
#include "HelpHtml.h"

#include <vector>

namespace {

void AppendEscaped(std::string* out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      default:
        *out += c;
    }
  }
}

// Text with its [[n|text]] links; HelpFile has checked their form.
std::string Inline(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t open = text.find("[[", pos);
    size_t close = open == std::string_view::npos ? open : text.find("]]", open + 2);
    size_t bar = close == std::string_view::npos ? close : text.find('|', open + 2);
    // A bar that is not found is npos, which is greater than close, so this covers a missing bar
    // too. Otherwise "[[3|Pads]]" becomes a link to "topic:3" that reads "Pads".
    if (open == std::string_view::npos || close == std::string_view::npos || bar > close) {
      AppendEscaped(&out, text.substr(pos));
      return out;
    }
    AppendEscaped(&out, text.substr(pos, open - pos));
    out += "<a href=\"";
    out += HelpLinkScheme;
    out += ':';
    AppendEscaped(&out, text.substr(open + 2, bar - open - 2));
    out += "\">";
    AppendEscaped(&out, text.substr(bar + 1, close - bar - 1));
    out += "</a>";
    pos = close + 2;
  }
}

class Writer {
 public:
  void Line(std::string_view line) {
    // Blank lines are taken first, so the branches below can count on a first character that is
    // neither space nor tab.
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      EndBlock();
      EndList();
    } else if (line.starts_with("## ")) {
      EndBlock();
      EndList();
      html_ += "<h3>" + Inline(line.substr(3)) + "</h3>\n";
    } else if (line.starts_with("- ")) {
      // This writes out the item before but leaves the list open, so that neighbouring items share
      // one list.
      EndBlock();
      if (!inList_) html_ += "<ul>\n";
      inList_ = true;
      inItem_ = true;
      text_ = std::string(line.substr(2));
    } else if (inItem_ && (line.front() == ' ' || line.front() == '\t')) {
      text_ += ' ';
      text_ += line.substr(line.find_first_not_of(" \t"));
    } else {
      if (inItem_) {
        EndBlock();
        EndList();
      }
      if (!text_.empty()) text_ += ' ';
      text_ += line.substr(line.find_first_not_of(" \t"));
    }
  }

  std::string Finish() {
    // The last item must be written before its list is closed. The text is then moved out, which
    // leaves the Writer spent.
    EndBlock();
    EndList();
    return std::move(html_);
  }

 private:
  void EndBlock() {
    if (inItem_) {
      html_ += "<li>" + Inline(text_) + "</li>\n";
      inItem_ = false;
    } else if (!text_.empty()) {
      html_ += "<p>" + Inline(text_) + "</p>\n";
    }
    text_.clear();
  }
  void EndList() {
    if (inList_) html_ += "</ul>\n";
    inList_ = false;
  }

  std::string html_;
  std::string text_;
  bool inList_ = false;
  bool inItem_ = false;
};

}  // namespace

std::string HelpTopicHtml(const HelpTopic& topic) {
  std::string html = "<h2>";
  AppendEscaped(&html, topic.Title);
  html += "</h2>\n";
  Writer writer;
  std::string_view body = topic.Body;
  size_t start = 0;
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    writer.Line(body.substr(start, end - start));
    // After the last line end is body.size(), so start passes it and the loop stops.
    start = end + 1;
  }
  return html + writer.Finish();
}
