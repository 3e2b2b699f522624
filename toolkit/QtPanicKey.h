// Toolkit-private: decides when a Ctrl is the panic key and runs
// TApplication::OnPanic for it (the rules are TApplication's). It sees
// every key and mouse press the application delivers, before any window.
#pragma once

class QEvent;
class QWidget;

class QtPanicKey {
 public:
  // True when `event`, on its way to `receiver`, was the panic and must go
  // no further; `repeat`: a key press that repeats a held key. UI thread.
  bool Filter(QWidget* receiver, QEvent* event, bool repeat);

 private:
  // A Ctrl went down in a window with a text field, and nothing else yet:
  // its release is the panic.
  bool armed_ = false;
};
