// Toolkit-private: a frame drawn around the control that has the keyboard
// focus, on every form, in one strong colour. The styles' own focus marks
// (a tinted outline on a button, a dotted line round a check box's caption)
// are faint on the forms' colours; this one has at least 4.5 : 1 against the
// form's background.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace tk {

class FocusRing : public QWidget {
 public:
  // Puts the ring around `control` (the widget of a form's control), or
  // hides it when `control` is null. The ring is a sibling drawn above it,
  // two pixels outside its edge, and takes no input.
  static void Follow(QWidget* control);
  // The ring's colour on a form whose background is `background`.
  static QColor ColorOn(const QColor& background);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit FocusRing(QWidget* parent);
  QColor color_;
};

}  // namespace tk
