#include "FormWidget.h"

#include <QApplication>
#include <QWidget>

#include "TForm.h"

// The toolkit keeps its widgets to itself; what a form shows the platform is
// its caption as the window title, and the program's forms have captions of
// their own. Among windows with the same title a shown one is preferred.
QWidget* FormWidget(TForm* form) {
  if (form == nullptr) return nullptr;
  const QString title = QString::fromStdString(form->Caption());
  QWidget* found = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isWindow() || window->windowTitle() != title) continue;
    if (window->isVisible()) return window;
    if (found == nullptr) found = window;
  }
  return found;
}
