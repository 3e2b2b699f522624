/*
 * Draws one focus frame for the whole program and moves it from control to control. Follow creates
 * the ring when needed, places it beside the control under the same parent and picks its colour,
 * which paintEvent then uses.
 */
#include "QtFocusRing.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include "QtLook.h"

namespace tk {

namespace {

QPointer<FocusRing> ring;  // the one ring; the focus is in one place at a time
constexpr int Width = 2;

}  // namespace

FocusRing::FocusRing(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

QColor FocusRing::ColorOn(const QColor& background) {
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  // Starts with the plain highlight colour and darkens it to at most a third of its brightness.
  for (int step = 0; step <= 20; ++step) {
    const QColor c = highlight.darker(100 + 10 * step);
    if (ContrastRatio(c, background) >= MinTextContrast) return c;
  }
  return Qt::black;
}

void FocusRing::Follow(QWidget* control) {
  if (control == nullptr || control->parentWidget() == nullptr || control->isWindow()) {
    if (ring) ring->hide();
    return;
  }
  QWidget* parent = control->parentWidget();
  // The parent widget deletes the ring along with itself; the QPointer is null then and a new ring
  // is made.
  if (!ring) {
    ring = new FocusRing(parent);
  } else if (ring->parentWidget() != parent) {
    ring->setParent(parent);
  }
  ring->color_ = ColorOn(parent->palette().color(parent->backgroundRole()));
  ring->setGeometry(control->geometry().adjusted(-Width, -Width, Width, Width));
  ring->raise();
  ring->show();
  ring->update();
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPen pen(color_, Width);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Moved in by half the pen width, so the widget's edge doesn't cut the stroke.
  painter.drawRect(QRectF(rect()).adjusted(Width / 2.0, Width / 2.0, -Width / 2.0, -Width / 2.0));
}

}  // namespace tk
