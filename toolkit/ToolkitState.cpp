#include "ToolkitState.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>

namespace tk {

ToolkitState& ToolkitState::Get() {
  static ToolkitState state;
  return state;
}

void ToolkitState::FormGone(TForm* form) {
  if (activeForm == form) activeForm = nullptr;
  if (mainForm == form) mainForm = nullptr;
  forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

void ToolkitState::PushLoop(QEventLoop* loop) { loops.push_back(loop); }

void ToolkitState::PopLoop(QEventLoop* loop) {
  loops.erase(std::remove(loops.begin(), loops.end(), loop), loops.end());
}

bool ToolkitState::RequestHelp(int context) {
  if (!helpViewer) return false;
  // A copy: the viewer may be replaced while it runs.
  THelpViewer viewer = helpViewer;
  return viewer(helpFile, context, mainForm);
}

void ToolkitState::Terminate() {
  terminated = true;
  for (QEventLoop* loop : loops) loop->exit(0);
  // The platform's own modal dialogs (file dialog, message box) run loops
  // of their own, which only their closing ends.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
      dialog->reject();
  }
}

}  // namespace tk
