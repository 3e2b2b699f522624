#include "TFileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include "QtControlImpl.h"
#include "TForm.h"

namespace {

std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    // One non-local URL empties the whole result: two files and a web link give no paths, not two.
    if (!url.isLocalFile()) return {};
    paths.push_back(url.toLocalFile().toStdString());
  }
  return paths;
}

// Sits on the form's client area, which alone accepts drops: a drop over a
// control climbs to it, whether the control is enabled or not.
class DropFilter : public QObject {
 public:
  DropFilter(QWidget* area, TForm* form, TFilesDropEvent onDrop, TFilesDragEvent onEnter)
      : QObject(area),
        area_(area),
        form_(form),
        onDrop_(std::move(onDrop)),
        onEnter_(std::move(onEnter)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != area_) return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const std::vector<std::string> paths = LocalFiles(drag->mimeData());
      // The owner is asked once per drag, as it enters; its answer holds for
      // every move after.
      if (event->type() == QEvent::DragEnter)
        refused_ = !paths.empty() && onEnter_ && !onEnter_(paths);
      if (paths.empty() || refused_) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::vector<std::string> paths = LocalFiles(drop->mimeData());
      if (paths.empty() || refused_) return true;
      drop->acceptProposedAction();
      QWidget* under = area_->childAt(drop->position().toPoint());
      TControl* target = under ? tk::ControlOf(under) : nullptr;
      onDrop_(target ? target : form_, paths);
      return true;
    }
    return false;
  }

 private:
  QWidget* area_;
  TForm* form_;
  TFilesDropEvent onDrop_;
  TFilesDragEvent onEnter_;
  bool refused_ = false;  // the drag under way was refused as it entered
};

}  // namespace

void AcceptFileDrops(TForm* form, TFilesDropEvent onDrop, TFilesDragEvent onEnter) {
  QWidget* area = form->Impl()->Container();
  area->setAcceptDrops(true);
  area->installEventFilter(new DropFilter(area, form, std::move(onDrop), std::move(onEnter)));
}
