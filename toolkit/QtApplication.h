// Toolkit-private: the Qt application behind TApplication. It routes every
// key press first through the form rules (key preview, F1 help, Enter and
// Esc for the default and cancel buttons) before the focused widget sees it.
#pragma once

#include <QApplication>
#include <vector>

#include "Events.h"
#include "QtPanicKey.h"

class QKeyEvent;
class QMenu;
class TForm;

class QtApplication : public QApplication {
 public:
  QtApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // True when the key was used up by the form's rules.
  // In a control's pop-up, Enter and Esc belong to the pop-up.
  bool FormKey(TForm* form, QKeyEvent* event, bool inPopup);
  bool MenuKey(QMenu* menu, QKeyEvent* event);
  // Runs the form's key preview handler on a fresh press (a held key's
  // repeats do not reach it); true when it took the key.
  static bool PreviewKey(TForm* form, const QKeyEvent& event, TKey& key, TShiftState shift);

  QtPanicKey panic_;

  // Key events being delivered right now: a widget that passes an event on
  // with sendEvent must not run the form's rules a second time.
  std::vector<QEvent*> keysInFlight_;
};
