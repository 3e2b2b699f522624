// The help file's parser: the shipped file covers every help context the
// program uses, and any file that breaks the format is refused whole.
#include "HelpFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace {

// Every help context that a form, control or menu item of the program
// carries, and the topics of what runs outside any one window.
const std::set<int> ContextsInUse = {0,  2,  3,  4,  5,  6,  7,  9,  10, 11,
                                     13, 14, 15, 16, 17, 18, 19, 20, 21, 22};

// Gathers the numbers of the links in a body: "[[2|two]]" gives 2, as std::stoi stops at the bar.
// std::stoi throws when no number follows the brackets, so this is for bodies that the parser has
// accepted.
std::set<int> LinkTargets(const std::string& body) {
  std::set<int> targets;
  for (size_t pos = body.find("[["); pos != std::string::npos; pos = body.find("[[", pos + 2))
    targets.insert(std::stoi(body.substr(pos + 2)));
  return targets;
}

// Checks the links in both directions: each topic other than 0 must link back to the contents, and
// the contents must link to each of them. A context added to the program has to be added to
// ContextsInUse too, or this test does not look for its topic.
TEST(ShippedHelpFile, HasATopicForEveryContextInUseAndContentsLinksThemAll) {
  HelpFile file;
  std::string error;
  ASSERT_TRUE(file.Load(JINGLER_HELP_FILE, &error)) << error;
  for (int context : ContextsInUse) {
    const HelpTopic* topic = file.Topic(context);
    ASSERT_NE(topic, nullptr) << "no topic " << context;
    EXPECT_FALSE(topic->Title.empty()) << context;
    // A body of 40 characters or fewer counts as a stub, not as help.
    EXPECT_GT(topic->Body.size(), 40u) << context;
    if (context != 0) {
      EXPECT_TRUE(LinkTargets(topic->Body).count(0)) << "topic " << context << " has no way back";
    }
  }
  // Topic(0) can be dereferenced here because 0 is in ContextsInUse and the loop above asserts
  // that each of those topics exists.
  std::set<int> fromContents = LinkTargets(file.Topic(0)->Body);
  for (int context : ContextsInUse) {
    if (context != 0) {
      EXPECT_TRUE(fromContents.count(context)) << "contents lacks " << context;
    }
  }
}

// What the help says of the program must hold: boards are loaded and saved,
// and a run is not always empty.
TEST(ShippedHelpFile, SaysNothingThatTheProgramContradicts) {
  HelpFile file;
  ASSERT_TRUE(file.Load(JINGLER_HELP_FILE));
  for (const HelpTopic& topic : file.Topics()) {
    // The search is for these exact phrases, so the same claim in other words goes unnoticed.
    for (const char* untrue :
         {"keeps no settings on disk", "Nothing is saved", "saves nothing on disk",
          "Every run starts with eight empty slots", "repeats the press"}) {
      EXPECT_EQ(topic.Body.find(untrue), std::string::npos)
          << "topic " << topic.Context << ": " << untrue;
    }
  }
  const HelpTopic* config = file.Topic(14);
  ASSERT_NE(config, nullptr);
  // The two searches below start at this heading and run to the end of the topic; "Not available"
  // may still stand in an earlier section.
  const size_t load = config->Body.find("## Load, Save");
  ASSERT_NE(load, std::string::npos);
  EXPECT_EQ(config->Body.find("Not available", load), std::string::npos) << "Load and Save work";
  EXPECT_NE(config->Body.find("[[17|", load), std::string::npos)
      << "Load and Save lead to the Boards topic";
}

// The name becomes part of the test's name, so it has to be unique in the list and made of
// letters, digits or underscores.
struct Malformed {
  const char* name;
  // A std::string, not a char pointer, so that the BinaryFile case can hold a zero byte; its
  // length of 17 is passed explicitly, because the literal would otherwise end at that byte.
  std::string text;
  const char* errorPart;  // what the reason must mention
};

class MalformedHelp : public testing::TestWithParam<Malformed> {};

// A good file is parsed first, so the test also shows that a failed Parse drops the topics held
// before: 0 and 2 existed and must be gone afterwards.
TEST_P(MalformedHelp, IsRefusedWholeAndAnswersNoTopic) {
  HelpFile file;
  ASSERT_TRUE(file.Parse("@@ topic 0 Contents\nsee [[2|two]]\n@@ topic 2 Two\nbody\n"));
  std::string error;
  EXPECT_FALSE(file.Parse(GetParam().text, &error));
  EXPECT_TRUE(file.Topics().empty());
  EXPECT_EQ(file.Topic(0), nullptr);
  EXPECT_EQ(file.Topic(2), nullptr);
  EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedHelp,
    testing::Values(Malformed{"Empty", "", "no topics"},
                    Malformed{"OnlyComments", "; nothing\n\n", "no topics"},
                    Malformed{"TextBeforeFirstTopic", "hello\n@@ topic 0 T\nx\n", "line 1"},
                    Malformed{"NumberNotDecimal", "@@ topic x T\n", "line 1"},
                    Malformed{"NegativeNumber", "@@ topic -1 T\n", "line 1"},
                    Malformed{"NumberTooLarge", "@@ topic 65536 T\n", "line 1"},
                    Malformed{"NoTitle", "@@ topic 0\n", "line 1"},
                    Malformed{"BlankTitle", "@@ topic 0   \n", "without a title"},
                    Malformed{"MisspeltMarker", "@@ topic 0 A\n@@ Topic 2 B\n", "line 2"},
                    Malformed{"MarkerWithoutSpace", "@@topic 0 A\n", "line 1"},
                    Malformed{"DuplicateTopic", "@@ topic 0 A\nx\n@@ topic 0 B\n", "given twice"},
                    Malformed{"LinkToMissingTopic", "@@ topic 0 A\n\nsee [[3|three]]\n", "line 3"},
                    Malformed{"LinkWithoutBar", "@@ topic 0 A\n[[0 self]]\n", "line 2"},
                    Malformed{"LinkWithoutNumber", "@@ topic 0 A\n[[|self]]\n", "line 2"},
                    Malformed{"LinkWithoutText", "@@ topic 0 A\n[[0|]]\n", "line 2"},
                    Malformed{"LinkNotClosed", "@@ topic 0 A\n[[0|self\n]]\n", "line 2"},
                    Malformed{"BinaryFile", std::string("@@ topic 0 A\nx\0y\n", 17), "not a text"}),
    [](const testing::TestParamInfo<Malformed>& each) { return each.param.name; });

// Only the topic numbered `context` is compared, even where the text holds two.
struct WellFormed {
  const char* name;
  std::string text;
  int context;
  const char* title;
  const char* body;
};

class WellFormedHelp : public testing::TestWithParam<WellFormed> {};

// Title and body are compared exactly, so stray spaces, line ends or carriage returns fail the
// test.
TEST_P(WellFormedHelp, GivesTheTopicAsWritten) {
  HelpFile file;
  std::string error;
  ASSERT_TRUE(file.Parse(GetParam().text, &error)) << error;
  const HelpTopic* topic = file.Topic(GetParam().context);
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->Context, GetParam().context);
  EXPECT_EQ(topic->Title, GetParam().title);
  EXPECT_EQ(topic->Body, GetParam().body);
}

// In BlankLinesAroundBodyTrimmed the blank lines before "a" and after "b" go, while the one
// between them stays, giving "a\n\nb". A comment line vanishes without leaving a blank one: "a",
// "; note", "b" gives "a\nb". The number is read as decimal whatever its zeros, so 007 is topic 7,
// and a link may point forward to a topic that comes later in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, WellFormedHelp,
    testing::Values(
        WellFormed{"TitleKeepsItsSpaces", "@@ topic 0 The  main window\nx\n", 0, "The  main window",
                   "x"},
        WellFormed{"BlankLinesAroundBodyTrimmed", "@@ topic 4 T\n\n\na\n\nb\n\n", 4, "T", "a\n\nb"},
        WellFormed{"CommentsInsideBodySkipped", "@@ topic 4 T\na\n; note\nb\n", 4, "T", "a\nb"},
        WellFormed{"WindowsLineEndings", "@@ topic 2 T\r\na\r\n@@ topic 3 U\r\nb\r\n", 2, "T", "a"},
        WellFormed{"SecondTopicEndsFirst", "@@ topic 2 T\na\n@@ topic 3 U\nb", 3, "U", "b"},
        WellFormed{"LinksBetweenTopics", "@@ topic 2 T\n[[3|u]] [[2|me]]\n@@ topic 3 U\n", 2, "T",
                   "[[3|u]] [[2|me]]"},
        WellFormed{"EmptyBody", "@@ topic 15 Default\n", 15, "Default", ""},
        WellFormed{"HighestContext", "@@ topic 65535 Last\nz\n", 65535, "Last", "z"},
        WellFormed{"LeadingZeros", "@@ topic 007 Seven\nz\n", 7, "Seven", "z"}),
    [](const testing::TestParamInfo<WellFormed>& each) { return each.param.name; });

// Covers four paths: a good file, one that does not exist, a directory, and a file over the size
// limit. The three failures must each give a reason.
TEST(HelpFileLoad, MissingUnreadableOrOversizedFilesAnswerNoTopic) {
  // The process number in the name keeps test runs at the same time out of each other's files.
  const auto dir =
      std::filesystem::temp_directory_path() / ("jingler_help_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.hlp").string();
  const std::string huge = (dir / "huge.hlp").string();
  std::ofstream(good) << "@@ topic 0 Contents\nhello\n";
  {
    // The inner block closes the stream, so the whole file is on disk before Load reads it. The
    // marker line and the last newline add 21 bytes to MaxFileBytes of text; the content is well
    // formed, which leaves the size as the only ground for refusal.
    std::ofstream out(huge);
    out << "@@ topic 0 Contents\n";
    out << std::string(HelpFile::MaxFileBytes, 'x') << "\n";
  }

  struct Case {
    std::string path;
    bool loads;
  };
  for (const Case& c : {Case{good, true}, Case{(dir / "missing.hlp").string(), false},
                        Case{dir.string(), false}, Case{huge, false}}) {
    HelpFile file;
    std::string error;
    EXPECT_EQ(file.Load(c.path, &error), c.loads) << c.path << ": " << error;
    // Topic(0) must be there exactly when Load succeeded, so a refused file leaves nothing half
    // read.
    EXPECT_EQ(file.Topic(0) != nullptr, c.loads) << c.path;
    if (!c.loads) {
      EXPECT_FALSE(error.empty()) << c.path;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
