// A board whose parser error quotes a megabyte token: the box that tells of
// it fits a 1024 x 768 screen, its OK button on it, and the old set-up is
// kept.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "BoardFile.h"
#include "BoardKeeper.h"
#include "MainWindowFixture.h"
#include "TestWaves.h"

namespace fs = std::filesystem;

namespace {

class BoardMessageFit : public MainWindowTest {};

TEST_F(BoardMessageFit, AMegabyteTokenFitsTheScreen) {
  const fs::path board = fs::path(TestDir()) / "token.jingler";
  {
    std::ofstream out(board, std::ios::binary);
    // The fixed text around the token takes 30 bytes before it and 2 after, so the file ends 32
    // bytes under BoardMaxBytes and it is the parser, not a size limit, that gets to refuse it.
    out << "{\"jingler_board\": 1, \"mixer\": " << std::string(BoardMaxBytes - 64, '7') << "x}";
  }
  QRect frame, button;
  QString text;
  // Queued before LoadFile because the message box holds that call in its own event loop; the
  // timer fires inside that loop, measures the box and clicks OK, which lets LoadFile return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    frame = box->frameGeometry();
    text = box->text();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    button = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
    ok->click();
  });
  EXPECT_FALSE(W().Boards->LoadFile(board.string()));
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(frame.width(), std::min(screen.width(), 1024));
  EXPECT_LE(frame.height(), std::min(screen.height(), 768));
  // The button was mapped to the box's coordinates, so it is compared with a rectangle at 0, 0 and
  // not with the frame's place on the screen.
  EXPECT_TRUE(QRect(QPoint(0, 0), frame.size()).contains(button));
  EXPECT_TRUE(text.startsWith("The board\n")) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains(QChar(0x2026)));
  EXPECT_TRUE(text.endsWith("Nothing was changed.")) << text.right(200).toStdString();
  EXPECT_LT(text.size(), 1000);
  fs::remove(board);
}

}  // namespace
