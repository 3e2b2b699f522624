// The open-file dialog: answered by a test, and Qt's real dialog driven
// offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTreeView>

#include "QtFileFilter.h"
#include "TOpenDialog.h"
#include "ToolkitTesting.h"

namespace {

void ConfigureForWaves(TOpenDialog& dialog) {
  dialog.Title = "Load Wave File";
  dialog.DefaultExt = "WAV";
  dialog.Filter = "Wave (.WAV)|*.WAV";
  dialog.Options = ofPathMustExist | ofFileMustExist | ofCreatePrompt;
}

struct AnswerCase {
  const char* name;
  std::optional<std::string> answer;
  bool expectedResult;
  const char* expectedFileName;
};

class OpenDialogAnswer : public ::testing::TestWithParam<AnswerCase> {
 protected:
  void TearDown() override { TUserInput::AnswerFileDialogs(nullptr); }
};

TEST_P(OpenDialogAnswer, GivesTheChosenPathOrLeavesTheNameAlone) {
  const AnswerCase& c = GetParam();
  TForm form;
  auto* dialog = new TOpenDialog(&form);
  ConfigureForWaves(*dialog);
  dialog->InitialDir = "/tmp/waves";
  dialog->FileName = "/tmp/waves/old.wav";
  std::string seenTitle, seenDir, seenSeed;
  TUserInput::AnswerFileDialogs([&](const TOpenDialog& d) {
    seenTitle = d.Title;
    seenDir = d.InitialDir;
    seenSeed = d.FileName;
    return c.answer;
  });
  EXPECT_EQ(dialog->Execute(), c.expectedResult);
  EXPECT_EQ(dialog->FileName, c.expectedFileName);
  EXPECT_EQ(seenTitle, "Load Wave File");
  EXPECT_EQ(seenDir, "/tmp/waves");
  EXPECT_EQ(seenSeed, "/tmp/waves/old.wav");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, OpenDialogAnswer,
    ::testing::Values(AnswerCase{"Chosen", "/tmp/waves/take1.wav", true, "/tmp/waves/take1.wav"},
                      AnswerCase{"Cancelled", std::nullopt, false, "/tmp/waves/old.wav"}),
    [](const auto& each) { return std::string(each.param.name); });

struct FilterCase {
  const char* name;
  const char* filter;
  QStringList expected;
};

class OpenDialogFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(OpenDialogFilter, BecomesQtsNameFiltersInEitherCase) {
  EXPECT_EQ(tk::QtNameFilters(GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, OpenDialogFilter,
    ::testing::Values(FilterCase{"Wave", "Wave (.WAV)|*.WAV", {"Wave (.WAV) (*.WAV *.wav)"}},
                      FilterCase{"Two", "Wave|*.wav|All|*.*", {"Wave (*.wav *.WAV)", "All (*.*)"}},
                      FilterCase{"SeveralPatterns",
                                 "Sound|*.WAV;*.Aif",
                                 {"Sound (*.WAV *.wav *.Aif *.aif *.AIF)"}},
                      FilterCase{"Empty", "", {}}, FilterCase{"DescriptionOnly", "Wave", {}}),
    [](const auto& each) { return std::string(each.param.name); });

// A folder with two waves in different letter cases and one other file.
struct WaveFolder {
  WaveFolder() {
    for (const char* name : {"take1.wav", "TAKE2.WAV", "notes.txt"}) {
      QFile f(dir.filePath(name));
      f.open(QIODevice::WriteOnly);
      f.write("x");
    }
  }
  QTemporaryDir dir;
};

// The file dialog in its modal run; with anything else on top the test
// fails and closes it, so that the run cannot hang.
QFileDialog* RunningDialog() {
  QWidget* top = QApplication::activeModalWidget();
  auto* dialog = qobject_cast<QFileDialog*>(top);
  if (!dialog) {
    ADD_FAILURE() << "no file dialog is running";
    if (top) top->close();
  }
  return dialog;
}

// The names the dialog lists, once its folder has been read (at least
// `expected` of them, or three seconds have passed).
QStringList Listed(QFileDialog* dialog, int expected = 2) {
  auto* view = dialog->findChild<QListView*>("listView");
  if (!view) return {};
  QElapsedTimer clock;
  clock.start();
  QStringList names;
  while (clock.elapsed() < 3000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      names << view->model()->index(r, 0, root).data().toString();
    if (names.size() >= expected) break;
  }
  names.sort(Qt::CaseInsensitive);
  return names;
}

TEST(OpenDialogReal, ShowsTheWavesOfTheFolderAndReturnsTheChosenPath) {
  WaveFolder folder;
  ASSERT_TRUE(folder.dir.isValid());
  TForm form;
  TOpenDialog dialog(nullptr);
  ConfigureForWaves(dialog);
  dialog.InitialDir = folder.dir.path().toStdString();

  QString title, shownDir, suffix;
  QStringList filters, listed;
  Later([&] {
    QFileDialog* qt = RunningDialog();
    if (!qt) return;
    title = qt->windowTitle();
    filters = qt->nameFilters();
    shownDir = qt->directory().absolutePath();
    suffix = qt->defaultSuffix();
    listed = Listed(qt);
    // The operator types the name into the dialog's file name box.
    auto* nameBox = qt->findChild<QLineEdit*>("fileNameEdit");
    if (nameBox) nameBox->setText("take1.wav");
    static_cast<QDialog*>(qt)->accept();  // the Open button
    if (qt->isVisible()) {
      ADD_FAILURE() << "the dialog refused the file";
      qt->reject();
    }
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(title, "Load Wave File");
  EXPECT_EQ(filters, QStringList{"Wave (.WAV) (*.WAV *.wav)"});
  EXPECT_EQ(shownDir, QDir(folder.dir.path()).absolutePath());
  EXPECT_EQ(suffix, "WAV");
  // Either case of the extension is listed, and nothing else.
  EXPECT_EQ(listed, (QStringList{"take1.wav", "TAKE2.WAV"}));
  EXPECT_EQ(dialog.FileName, folder.dir.filePath("take1.wav").toStdString());
}

// Several kinds of sound file: the first filter is the one in force, and a
// description with parentheses of its own still filters by its patterns.
TEST(OpenDialogReal, StartsOnTheFirstFilterAndEachFilterListsItsKind) {
  WaveFolder folder;
  QFile aiff(folder.dir.filePath("bell.aif"));
  ASSERT_TRUE(aiff.open(QIODevice::WriteOnly));
  aiff.write("x");
  aiff.close();
  TOpenDialog dialog(nullptr);
  ConfigureForWaves(dialog);
  dialog.Filter = "Wave (.WAV)|*.WAV|AIFF (Apple/SGI)|*.aiff;*.aif|All files|*";
  dialog.InitialDir = folder.dir.path().toStdString();
  QString first;
  QStringList waves, aiffs, all;
  Later([&] {
    QFileDialog* qt = RunningDialog();
    if (!qt) return;
    first = qt->selectedNameFilter();
    waves = Listed(qt);
    qt->selectNameFilter(qt->nameFilters().at(1));
    aiffs = Listed(qt, 1);
    qt->selectNameFilter(qt->nameFilters().at(2));
    all = Listed(qt, 4);
    qt->reject();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(first, "Wave (.WAV) (*.WAV *.wav)");
  EXPECT_EQ(waves, (QStringList{"take1.wav", "TAKE2.WAV"}));
  EXPECT_EQ(aiffs, QStringList{"bell.aif"});
  EXPECT_EQ(all, (QStringList{"bell.aif", "notes.txt", "take1.wav", "TAKE2.WAV"}));
}

// In the detail view every column but the name is as wide as its widest
// entry, so that sizes and dates show whole, whatever widths the dialog's
// kept state gives them.
TEST(OpenDialogReal, DetailColumnsFitWhatTheyShow) {
  WaveFolder folder;
  QFile big(folder.dir.filePath("long take.wav"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(34 * 1024 * 1024 + 12345));  // sparse: "34.0 MiB"
  big.close();
  TOpenDialog dialog(nullptr);
  ConfigureForWaves(dialog);
  dialog.InitialDir = folder.dir.path().toStdString();
  std::vector<std::pair<int, int>> widths;  // shown, needed, for columns 1 to 3
  Later([&] {
    QFileDialog* qt = RunningDialog();
    if (!qt) return;
    qt->setViewMode(QFileDialog::Detail);
    Listed(qt, 3);
    auto* details = qt->findChild<QTreeView*>("treeView");
    if (details) {
      // As a view state kept from an earlier run may leave them.
      for (int c = 1; c <= 3; ++c) details->header()->resizeSection(c, 20);
      QApplication::processEvents();
      const QModelIndex root = details->rootIndex();
      for (int c = 1; c <= 3; ++c) {
        int needed = 0;
        for (int r = 0; r < details->model()->rowCount(root); ++r) {
          const QString text = details->model()->index(r, c, root).data().toString();
          needed = std::max(needed, details->fontMetrics().horizontalAdvance(text));
        }
        widths.push_back({details->header()->sectionSize(c), needed});
      }
    }
    qt->reject();
  });
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(widths.size(), 3u);
  for (size_t c = 0; c < widths.size(); ++c)
    EXPECT_GE(widths[c].first, widths[c].second) << "column " << c + 1;
}

// A slot that already has a file opens the dialog in that file's folder,
// whatever folder was chosen last; a bare name keeps to the last folder;
// without a last folder, the seed's folder is shown. Cancel leaves the
// file name as it was.
TEST(OpenDialogReal, OpensInTheSeedsFolderElseTheInitialOneAndCancelKeepsTheName) {
  WaveFolder seedFolder, lastFolder;
  struct FolderCase {
    const char* name;
    std::string seed;
    std::string initialDir;
    QString expectedDir;
  };
  const FolderCase cases[] = {
      {"full path", seedFolder.dir.filePath("TAKE2.WAV").toStdString(),
       lastFolder.dir.path().toStdString(), QDir(seedFolder.dir.path()).absolutePath()},
      {"bare name", "TAKE2.WAV", lastFolder.dir.path().toStdString(),
       QDir(lastFolder.dir.path()).absolutePath()},
      {"full path, no initial folder", seedFolder.dir.filePath("TAKE2.WAV").toStdString(), "",
       QDir(seedFolder.dir.path()).absolutePath()},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TOpenDialog dialog(nullptr);
    ConfigureForWaves(dialog);
    dialog.InitialDir = c.initialDir;
    dialog.FileName = c.seed;
    QString shownDir;
    Later([&] {
      QFileDialog* qt = RunningDialog();
      if (!qt) return;
      shownDir = qt->directory().absolutePath();
      qt->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shownDir, c.expectedDir);
    EXPECT_EQ(dialog.FileName, c.seed);
  }
}

}  // namespace
