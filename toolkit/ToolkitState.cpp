#include "ToolkitState.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QSocketNotifier>
#include <algorithm>

#include "TForm.h"

namespace tk {

ToolkitState& ToolkitState::Get() {
  static ToolkitState state;
  return state;
}

void ToolkitState::SetActive(TForm* form) {
  if (form == activeForm) return;
  TForm* previous = activeForm;
  activeForm = form;
  if (previous && previous->OnDeactivate) previous->OnDeactivate(previous);
  if (form && form->OnActivate) form->OnActivate(form);
}

void ToolkitState::FormShown(TForm* form) {
  if (form->Modal() || modalRuns > 0) return;
  SetActive(form);
}

void ToolkitState::FormActivated(TForm* form) {
  // A window system's activation counts only for a shown non-modal form
  // while no modal run is under way; a dialog's end hands the focus back to
  // the form that was focused, which changes nothing.
  if (form->Modal() || modalRuns > 0 || !form->Visible() || form->ShownOver()) return;
  SetActive(form);
}

void ToolkitState::FormHidden(TForm* form) {
  if (activeForm != form) return;
  TForm* next = (mainForm && mainForm != form && mainForm->Visible()) ? mainForm : nullptr;
  if (next) {
    SetActive(next);
  } else {
    activeForm = nullptr;
  }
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
