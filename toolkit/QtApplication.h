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
  bool PreviewKey(TForm* form, const QKeyEvent& event, TKey& key, TShiftState shift) const;
  // Whether a press is a held key's repeat: flagged so, or the press of an
  // X server's repeat pair that the platform did not recognise (it looks
  // for the pair's press only among the events already read, which a busy
  // machine may not have read yet): the same key, at the very time of the
  // release before it.
  bool IsRepeat(const QKeyEvent& press) const;
  void NoteRelease(const QKeyEvent& release);

  // The last key released: its scan code and time (0: none, or a platform
  // that gives no times).
  quint32 releasedScanCode_ = 0;
  quint64 releasedAt_ = 0;

  QtPanicKey panic_;

  // Key events being delivered right now: a widget that passes an event on
  // with sendEvent must not run the form's rules a second time.
  std::vector<QEvent*> keysInFlight_;
};
