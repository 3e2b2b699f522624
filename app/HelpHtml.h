// A help topic as the rich text the help window shows.
#pragma once

#include <string>
#include <string_view>

#include "HelpFile.h"

// Scheme of the links between topics: "topic:<number>".
inline constexpr std::string_view HelpLinkScheme = "topic";

// The topic's title as a heading, then its body: paragraphs, lists, headings
// and links as HelpFile describes them; all other text is shown as written.
std::string HelpTopicHtml(const HelpTopic& topic);
