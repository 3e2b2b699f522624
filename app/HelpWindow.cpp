#include "HelpWindow.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "FormWidget.h"
#include "HelpHtml.h"

namespace {

// Reports when a watched dialog is hidden, its modal run over.
class HideWatch : public QObject {
 public:
  explicit HideWatch(std::function<void(QObject*)> hidden) : hidden_(std::move(hidden)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) hidden_(watched);
    return false;
  }

 private:
  std::function<void(QObject*)> hidden_;
};

}  // namespace

HelpWindow::HelpWindow()
    : modalWatch_(std::make_unique<HideWatch>([this](QObject* modal) { ModalHidden(modal); })) {}

HelpWindow::~HelpWindow() { delete window_.data(); }

bool HelpWindow::ShowTopic(const std::string& path, int context, TForm* owner) {
  HelpFile file;
  if (!file.Load(path) || file.Topic(context) == nullptr) return false;
  file_ = std::move(file);

  owner_ = FormWidget(owner);
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* parent = modal != nullptr ? modal : owner_.data();
  if (!window_) {
    Build(parent);
  } else {
    Adopt(parent);
  }
  if (modal != nullptr) modal->installEventFilter(modalWatch_.get());
  // The panic keys (QUIET!, the digits) must work while the operator reads.
  ShareFormKeys(window_, owner);
  Display(context, true);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}

void HelpWindow::Build(QWidget* owner) {
  window_ = new QWidget(owner, Qt::Window);
  window_->setWindowTitle("Jingler Help");
  window_->resize(460, 520);

  contents_ = new QPushButton("Contents", window_);
  back_ = new QPushButton("Back", window_);
  browser_ = new QTextBrowser(window_);
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents_);
  buttons->addWidget(back_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(window_);
  layout->addLayout(buttons);
  layout->addWidget(browser_);

  QObject::connect(contents_, &QPushButton::clicked, window_,
                   [this] { Display(ContentsContext, true); });
  QObject::connect(back_, &QPushButton::clicked, window_, [this] { GoBack(); });
  QObject::connect(browser_, &QTextBrowser::anchorClicked, window_,
                   [this](const QUrl& url) { FollowLink(url.toString()); });
  history_.clear();
  current_ = -1;
  PlaceBeside(owner);
}

// First placement: to the right of the owner if the screen has room there,
// else to its left, else where the platform puts it.
// The window is kept to what the screen has room for with a frame like the
// owner's around it (at twice the scale its own size is taller than a
// 1280 x 800 screen); with no room beside the owner it goes over the owner,
// still on the screen.
void HelpWindow::PlaceBeside(QWidget* owner) {
  if (owner == nullptr || owner->screen() == nullptr) return;
  const QRect screen = owner->screen()->availableGeometry();
  const QRect frame = owner->frameGeometry();
  const QRect client = owner->geometry();
  const QSize edges(frame.width() - client.width() + 2, frame.height() - client.height() + 2);
  window_->resize(window_->size().boundedTo(screen.size() - edges));
  const QSize size = window_->size() + edges;
  const int gap = 8;
  int x = frame.right() + gap;
  if (x + size.width() > screen.right()) x = frame.left() - gap - size.width();
  if (x < screen.left())
    x = std::clamp(frame.left(), screen.left(),
                   std::max(screen.left(), screen.right() - size.width()));
  const int y = std::clamp(frame.top(), screen.top(),
                           std::max(screen.top(), screen.bottom() - size.height()));
  window_->move(x, y);
}

void HelpWindow::Adopt(QWidget* parent) {
  if (window_->parentWidget() == parent) return;
  const bool visible = window_->isVisible();
  const QRect geometry = window_->geometry();
  window_->setParent(parent, Qt::Window);
  window_->setGeometry(geometry);
  if (visible) window_->show();
}

void HelpWindow::ModalHidden(QObject* modal) {
  modal->removeEventFilter(modalWatch_.get());
  if (!window_ || window_->parentWidget() != modal) return;
  QWidget* next = QApplication::activeModalWidget();
  Adopt(next != nullptr && next != modal ? next : owner_.data());
}

void HelpWindow::Display(int context, bool remember) {
  const HelpTopic* topic = file_.Topic(context);
  if (topic == nullptr || !window_) return;
  if (remember && current_ >= 0 && current_ != context) history_.push_back(current_);
  current_ = context;
  browser_->setHtml(QString::fromStdString(HelpTopicHtml(*topic)));
  window_->setWindowTitle(QString::fromStdString("Jingler Help - " + topic->Title));
  back_->setEnabled(!history_.empty());
}

// Only links to topics of the file are followed; anything else in a link
// (another scheme, a file or web address) is ignored.
void HelpWindow::FollowLink(const QString& target) {
  const QString prefix = QString::fromLatin1(HelpLinkScheme.data(), HelpLinkScheme.size()) + ':';
  if (!target.startsWith(prefix)) return;
  bool ok = false;
  const int context = target.mid(prefix.size()).toInt(&ok);
  if (ok && file_.Topic(context) != nullptr) Display(context, true);
}

void HelpWindow::GoBack() {
  if (history_.empty()) return;
  const int context = history_.back();
  history_.pop_back();
  Display(context, false);
}
