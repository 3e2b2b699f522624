/*
 * Ties Qt widgets to the toolkit's controls and translates design sizes, colours and fonts into
 * Qt's. Bind stores the control as a widget property, which ControlOf reads back. Scale, Unscale
 * and ToQFont share one factor, and PaintBackground takes its colour through ToQColor.
 */
#include "QtControlImpl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

TControlImpl::~TControlImpl() {
  // Qt may already have deleted the widget along with its parent; the guard prevents a second
  // delete.
  if (alive) delete widget;
}

namespace tk {

namespace {
constexpr const char* kControlProperty = "tkControl";

double ScaleFactor() {
  // Worked out at the first call and kept, so a call before the screen is known would fix it at
  // 1.0. 110 dpi gives 1.0, 120 dpi 1.25.
  static const double factor = [] {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const double ratio = screen->logicalDotsPerInch() / 96.0;
    // Ordinary screens report 96 (or near it); only a clear high density
    // counts, in quarter steps so that layouts stay on whole pixels.
    return ratio < 1.2 ? 1.0 : std::round(ratio * 4.0) / 4.0;
  }();
  return factor;
}
}  // namespace

void Bind(QWidget* widget, TControl* control) {
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

TControl* ControlOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
    // Stops at the window, so a separate window without a control is not credited to its parent's.
    if (w->isWindow()) break;
  }
  return nullptr;
}

int Scale(int designPixels) {
  const double f = ScaleFactor();
  return f == 1.0 ? designPixels : static_cast<int>(std::lround(designPixels * f));
}

int Unscale(int logicalPixels) {
  const double f = ScaleFactor();
  // Undoes Scale exactly, as the factor is never below 1: at 1.25, 5 becomes 6, and 6 / 1.25 = 4.8
  // rounds back to 5.
  return f == 1.0 ? logicalPixels : static_cast<int>(std::lround(logicalPixels / f));
}

QColor ToQColor(TColor color) {
  if (color < 0) {
    const QPalette pal = QApplication::palette();
    switch (color) {
      case clWindow:
        return pal.color(QPalette::Base);
      case clWindowText:
        return pal.color(QPalette::WindowText);
      case clBtnText:
        return pal.color(QPalette::ButtonText);
      case clGrayText:
        return pal.color(QPalette::Disabled, QPalette::ButtonText);
      case clBtnFace:
      default:
        return pal.color(QPalette::Button);
    }
  }
  const auto c = static_cast<uint32_t>(color);
  // Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString FamilyFor(const std::string& name) {
  if (name.empty() || name == "System") return kSystemFamily;
  if (name == "MS Sans Serif" || name == "Arial") return kSansFamily;
  return QString::fromStdString(name);
}

QFont ToQFont(const TFont& font) {
  QFont f = QApplication::font();
  f.setFamilies({FamilyFor(font.Name)});
  // At least 1, because Qt refuses a pixel size of zero.
  f.setPixelSize(std::max(1, Scale(std::abs(font.Height))));
  f.setBold(font.Bold);
  return f;
}

void PaintBackground(QWidget* widget, TColor color) {
  QPalette pal = widget->palette();
  const QColor c = ToQColor(color);
  pal.setColor(QPalette::Window, c);
  pal.setColor(QPalette::Button, c);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

void SetTextColor(QWidget* widget, const QColor& color) {
  QPalette pal = widget->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      pal.setColor(group, role, color);
  }
  widget->setPalette(pal);
}

}  // namespace tk
