// The help viewer: a window of its own, not modal, that shows one topic of
// the help file at a time, with "Contents" (topic 0) and "Back" buttons and
// the topics' links. Owned by the window it was asked for; while a modal
// dialog runs, the dialog holds it, so that it can still be read and
// followed (a modal run blocks every window outside the dialog), and hands
// it back when it closes. Keys pressed in it reach the owner's key preview
// as in the owner itself, except during a modal run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "HelpFile.h"

class QPushButton;
class QTextBrowser;
class TForm;

class HelpWindow {
 public:
  static constexpr int ContentsContext = 0;

  HelpWindow();
  ~HelpWindow();
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  // Reads the help file at `path` and shows its topic `context` in the help
  // window, owned by `owner`'s window (none for nullptr), and brings the
  // window to the front. False, leaving the window as it was, when the file
  // cannot be read, is malformed, or has no such topic. UI thread.
  bool ShowTopic(const std::string& path, int context, TForm* owner);

  // What the window shows now; -1 before the first topic.
  int CurrentContext() const { return current_; }
  QWidget* Window() const { return window_; }
  QTextBrowser* Browser() const { return browser_; }
  QPushButton* ContentsButton() const { return contents_; }
  QPushButton* BackButton() const { return back_; }

 private:
  void Build(QWidget* owner);
  void PlaceBeside(QWidget* owner);
  void Adopt(QWidget* parent);
  void ModalHidden(QObject* modal);
  void Display(int context, bool remember);
  void FollowLink(const QString& target);
  void GoBack();

  HelpFile file_;
  int current_ = -1;
  std::vector<int> history_;
  QPointer<QWidget> window_;
  QPointer<QWidget> owner_;  // the asking form's window
  std::unique_ptr<QObject> modalWatch_;
  QTextBrowser* browser_ = nullptr;
  QPushButton* contents_ = nullptr;
  QPushButton* back_ = nullptr;
};
