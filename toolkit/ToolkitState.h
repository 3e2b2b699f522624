// Toolkit-private: the state of the one application object, shared by the
// toolkit's classes (forms report showing, activation and modal runs to it).
// It also holds the answers a test driver (TUserInput, in the toolkit_testing
// library that only tests link) puts in place of a person: in the program
// they stay empty and the real dialogs show.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "THelpViewer.h"

class QEventLoop;
class QSocketNotifier;
class TForm;
class TOpenDialog;

namespace tk {

class ToolkitState {
 public:
  static ToolkitState& Get();

  // Takes a destroyed form off the lists. (The rules for which form is
  // focused, activeForm, are the forms' own.)
  void FormGone(TForm* form);

  // Every running event loop (the application's and the modal runs), so
  // that Terminate ends them all, the platform's own dialogs included.
  void PushLoop(QEventLoop* loop);
  void PopLoop(QEventLoop* loop);
  void Terminate();

  // Asks helpViewer for topic `context` of helpFile, owned by the main form
  // (TApplication::HelpContext). False when no viewer is set or it could not
  // be started. UI thread.
  bool RequestHelp(int context);

  // The application's OnPanic while the application lives, else null: the
  // panic key reads it at each Ctrl.
  const std::function<void()>* panicHandler = nullptr;
  std::string title;
  std::string helpFile;
  THelpViewer helpViewer;
  std::vector<TForm*> forms;
  TForm* mainForm = nullptr;
  TForm* activeForm = nullptr;
  bool terminated = false;
  int modalRuns = 0;
  int editingRuns = 0;  // of modalRuns, those that edit (TApplication::EditingDialogOpen)
  std::vector<QEventLoop*> loops;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;

  std::deque<std::function<void(TForm&)>> whenModal;
  std::function<std::optional<std::string>(const TOpenDialog&)> fileAnswer;
  std::function<void(const std::string&)> messageAnswer;
  std::function<int(const std::string&)> questionAnswer;
  int beeps = 0;  // Beep calls so far
};

}  // namespace tk
