// Message boxes that quote a file: a megabyte token, a huge caption ending
// in an invalid byte, a long path, many lines. The text keeps its beginning
// and end around "…", and the box shown keeps within the screen (and a
// 1024 x 768 one), its OK button on it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <functional>
#include <string>

#include "MessageText.h"
#include "TApplication.h"
#include "ToolkitTesting.h"

namespace {

const std::string Token(1 << 20, '7');
const std::string Caption = std::string(900 * 1024, 'A') + "\xFF";
const std::string Path = "/srv/shows/" + std::string(300, 'p') + "/jingle.wav";
std::string ManyLines() {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "slot " + std::to_string(i) + ": the file does not exist\n";
  return text;
}

struct Case {
  const char* name;
  std::string text;
  std::string begins, ends;  // of what is shown
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"Token",
     "it is not a board file: invalid literal; last read: '" + Token + "' (line 1, column 1048600)",
     "it is not a board file: invalid literal; last read: '7777", "7777' (line 1, column 1048600)"},
    {"Caption", "The caption " + Caption, "The caption AAAA", "AAAA\uFFFD"},
    {"Path", "The board\n" + Path + "\ncannot be saved.", "The board\n/srv/shows/pppp",
     "ppp/jingle.wav\ncannot be saved."},
    {"Lines", ManyLines(), "slot 0: the file does not exist\nslot 1:", "exist\n\u2026"},
};

class MessageFit : public ::testing::TestWithParam<Case> {};

// Characters of UTF-8 text, one per code point.
size_t Chars(const std::string& s) {
  return static_cast<size_t>(QString::fromStdString(s).toUcs4().size());
}

TEST_P(MessageFit, KeepsTheEndsWithinTheLimits) {
  const std::string fitted = tk::FitMessageText(GetParam().text);
  EXPECT_EQ(fitted.rfind(GetParam().begins, 0), 0u) << fitted.substr(0, 200);
  ASSERT_GE(fitted.size(), GetParam().ends.size());
  // Wrap places are invisible and left out of the comparison.
  std::string plain = QString::fromStdString(fitted).remove(QChar(0x200B)).toStdString();
  EXPECT_EQ(plain.substr(plain.size() - GetParam().ends.size()), GetParam().ends);
  size_t lines = 0;
  for (size_t start = 0; start <= plain.size(); ++lines) {
    size_t end = plain.find('\n', start);
    if (end == std::string::npos) end = plain.size();
    EXPECT_LE(Chars(plain.substr(start, end - start)), tk::MaxLineChars);
    start = end + 1;
  }
  EXPECT_LE(lines, tk::MaxRows);
  EXPECT_NE(plain.find("\u2026"), std::string::npos);
}

TEST_P(MessageFit, TheBoxStaysOnTheScreen) {
  QRect frame, button;
  Later([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    frame = box->frameGeometry();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    button = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
    ok->click();
  });
  Application->ShowWarning("Jingler - Board Not Loaded", GetParam().text);
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(frame.width(), std::min(screen.width(), 1024))
      << frame.width() << "x" << frame.height();
  EXPECT_LE(frame.height(), std::min(screen.height(), 768))
      << frame.width() << "x" << frame.height();
  EXPECT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(button));
}

INSTANTIATE_TEST_SUITE_P(Quotes, MessageFit, ::testing::ValuesIn(kCases),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
