#include "TOpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include "QtControlImpl.h"
#include "QtFileFilter.h"
#include "QtWindowHints.h"
#include "TForm.h"
#include "ToolkitState.h"

TOpenDialog::TOpenDialog(TControl* owner) : owner_(owner) { tk::OwnComponent(owner, this); }

TOpenDialog::~TOpenDialog() { tk::DisownComponent(owner_, this); }

bool TOpenDialog::Execute() {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (state.fileAnswer) {
    std::optional<std::string> answer = state.fileAnswer(*this);
    if (!answer) return false;
    FileName = *answer;
    return true;
  }

  QWidget* parent = nullptr;
  if (owner_) {
    TForm* form = owner_->OwnerForm();
    parent = form ? form->Impl()->widget : owner_->Impl()->widget;
  }
  QFileDialog dialog(parent, QString::fromStdString(Title));
  // Qt's own dialog: the same on every desktop, and it runs offscreen.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  tk::MakeDialogOf(&dialog, nullptr);
  dialog.setAcceptMode(saving_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode((Options & ofFileMustExist) && !saving_ ? QFileDialog::ExistingFile
                                                             : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  const QStringList filters = tk::QtNameFilters(Filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));

  const QString seed = QString::fromStdString(FileName);
  const QFileInfo seedInfo(seed);
  // As the desktop's common dialog does: a seed that names a folder of its
  // own opens there; InitialDir counts for a bare name or none.
  const bool seedHasFolder = seed.contains(QLatin1Char('/')) && seedInfo.dir().exists();
  if (seedHasFolder) {
    dialog.setDirectory(seedInfo.absolutePath());
  } else if (!InitialDir.empty()) {
    dialog.setDirectory(QString::fromStdString(InitialDir));
  } else if (!seed.isEmpty() && seedInfo.dir().exists()) {
    dialog.setDirectory(seedInfo.absolutePath());
  }
  if (!seed.isEmpty()) dialog.selectFile(seedInfo.fileName());
  // The detail view's size, kind and date columns are as wide as what they
  // show ("34.0 MiB", not "34...iB"); the name takes the rest.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  tk::FitOnScreen(&dialog, parent);

  for (;;) {
    // A modal run like the forms': activation changes inside it do not count.
    // A file is chosen to be loaded or written: the run edits.
    ++state.modalRuns;
    ++state.editingRuns;
    const int result = dialog.exec();
    --state.editingRuns;
    --state.modalRuns;
    if (result != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return false;
    const QFileInfo info(chosen.first());
    // AnyFile lets a name through that the options still refuse.
    if ((Options & ofPathMustExist) && !info.dir().exists()) continue;
    FileName = QDir::toNativeSeparators(info.absoluteFilePath()).toStdString();
    return true;
  }
}
