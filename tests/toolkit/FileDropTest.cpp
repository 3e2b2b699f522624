// Local files dragged onto a form: what the drag protocol is told at each
// step, and when the drop handler runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <ostream>

#include "QtControlImpl.h"
#include "TButton.h"
#include "TFileDrop.h"
#include "ToolkitTesting.h"

namespace {

struct DropRow {
  const char* name;
  bool files;                 // the drag carries local files
  std::optional<bool> enter;  // the form's answer as it enters; none: not asked for
  bool accepted;              // the enter, the move and the drop are taken
};

void PrintTo(const DropRow& row, std::ostream* os) { *os << row.name; }

class FileDrop : public ::testing::TestWithParam<DropRow> {};

TEST_P(FileDrop, TheFormsAnswerAtTheEnterHoldsForTheWholeDrag) {
  const DropRow& row = GetParam();
  auto form = ShownForm();
  auto* button = new TButton(form.get());
  button->SetBounds(10, 10, 100, 25);
  int asked = 0, dropped = 0;
  TControl* droppedOn = nullptr;
  TFilesDragEvent onEnter;
  if (row.enter) {
    onEnter = [&](const std::vector<std::string>& paths) {
      ++asked;
      EXPECT_EQ(paths, std::vector<std::string>{"/tmp/a.wav"});
      return *row.enter;
    };
  }
  AcceptFileDrops(
      form.get(),
      [&](TControl* sender, const std::vector<std::string>&) {
        ++dropped;
        droppedOn = sender;
      },
      onEnter);

  QWidget* area = button->Impl()->widget->parentWidget();
  QMimeData data;
  if (row.files) {
    data.setUrls({QUrl::fromLocalFile("/tmp/a.wav")});
  } else {
    data.setText("not a file");
  }
  const QPoint at = button->Impl()->widget->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &enter);
  QDragMoveEvent move(at + QPoint(1, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &move);
  // A drop that comes all the same (a source that ignores the answer).
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &drop);

  EXPECT_EQ(enter.isAccepted(), row.accepted);
  EXPECT_EQ(move.isAccepted(), row.accepted);
  EXPECT_EQ(asked, row.enter && row.files ? 1 : 0)
      << "asked once, at the enter, and only about files";
  EXPECT_EQ(dropped, row.accepted ? 1 : 0);
  if (row.accepted) {
    EXPECT_EQ(droppedOn, button);
  }
}

INSTANTIATE_TEST_SUITE_P(Drags, FileDrop,
                         ::testing::Values(DropRow{"FilesNotAsked", true, std::nullopt, true},
                                           DropRow{"FilesTaken", true, true, true},
                                           DropRow{"FilesRefusedAtTheEnter", true, false, false},
                                           DropRow{"TextNeverTaken", false, true, false}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
