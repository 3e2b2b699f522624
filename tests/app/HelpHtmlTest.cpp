// The rich text of a help topic: paragraphs, lists, headings, links, and
// every other character shown as written.
#include "HelpHtml.h"

#include <gtest/gtest.h>

namespace {

// Turns one small topic after another into rich text with HelpTopicHtml and compares the complete
// result, newlines between blocks included. Each case carries a title, a body in the help file's
// notation and the expected markup, so a new rule of the notation needs only a new entry in the
// list.
struct Case {
  const char* name;
  const char* title;
  const char* body;
  const char* html;
};

class HelpHtmlTest : public testing::TestWithParam<Case> {};

// Only title and body are set, as the expected text depends on nothing else.
TEST_P(HelpHtmlTest, RendersTheTopic) {
  HelpTopic topic;
  topic.Title = GetParam().title;
  topic.Body = GetParam().body;
  EXPECT_EQ(HelpTopicHtml(topic), GetParam().html);
}

// In ListWithContinuationThenParagraph the indented "b" joins the item before it as "a b", while
// the unindented "after" closes the list and opens a paragraph. Escaping also applies to titles
// and link texts: "[[2|<b>]]" shows "<b>" literally inside the link.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpHtmlTest,
    testing::Values(Case{"EmptyBody", "T", "", "<h2>T</h2>\n"},
                    Case{"LinesJoinIntoOneParagraph", "T", "one\ntwo",
                         "<h2>T</h2>\n<p>one two</p>\n"},
                    Case{"BlankLineSplitsParagraphs", "T", "one\n\ntwo",
                         "<h2>T</h2>\n<p>one</p>\n<p>two</p>\n"},
                    Case{"ListWithContinuationThenParagraph", "T", "- a\n  b\n- c\nafter",
                         "<h2>T</h2>\n<ul>\n<li>a b</li>\n<li>c</li>\n</ul>\n<p>after</p>\n"},
                    Case{"ParagraphThenList", "T", "intro\n- a",
                         "<h2>T</h2>\n<p>intro</p>\n<ul>\n<li>a</li>\n</ul>\n"},
                    Case{"HeadingEndsParagraphAndList", "T", "p\n## H\n- a\n## K",
                         "<h2>T</h2>\n<p>p</p>\n<h3>H</h3>\n<ul>\n<li>a</li>\n</ul>\n<h3>K</h3>\n"},
                    Case{"Link", "T", "see [[5|the timed loop]].",
                         "<h2>T</h2>\n<p>see <a href=\"topic:5\">the timed loop</a>.</p>\n"},
                    Case{"LinkInListItem", "T", "- [[9|Queue]], [[10|Priority]]",
                         "<h2>T</h2>\n<ul>\n<li><a href=\"topic:9\">Queue</a>, "
                         "<a href=\"topic:10\">Priority</a></li>\n</ul>\n"},
                    Case{"MarkupCharactersShownAsWritten", "A & <B>", "\"x\" < y & [[2|<b>]] > z",
                         "<h2>A &amp; &lt;B&gt;</h2>\n<p>&quot;x&quot; &lt; y &amp; "
                         "<a href=\"topic:2\">&lt;b&gt;</a> &gt; z</p>\n"},
                    Case{"DashWithoutSpaceIsText", "T", "--\n-x", "<h2>T</h2>\n<p>-- -x</p>\n"}),
    [](const testing::TestParamInfo<Case>& each) { return each.param.name; });

}  // namespace
