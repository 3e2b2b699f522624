#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "FormWidget.h"
#include "HelpHtml.h"

HelpWindow::~HelpWindow() { delete window_.data(); }

bool HelpWindow::ShowTopic(const std::string& path, int context, TForm* owner) {
  HelpFile file;
  if (!file.Load(path) || file.Topic(context) == nullptr) return false;
  file_ = std::move(file);

  QWidget* ownerWidget = FormWidget(owner);
  if (!window_) {
    Build(ownerWidget);
  } else if (window_->parentWidget() != ownerWidget) {
    const bool visible = window_->isVisible();
    window_->setParent(ownerWidget, window_->windowFlags() | Qt::Window);
    if (visible) window_->show();
  }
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
