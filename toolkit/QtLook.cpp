#include "QtLook.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ProgressFill(const QPalette& palette) {
  const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette.color(QPalette::Active, QPalette::ButtonText);
  // From the highlight itself towards white, in steps of 5 %, to the
  // guidelines' enhanced level (7 : 1): room above the least contrast for
  // the anti-aliased edges of the letters and the smaller time text.
  for (int step = 0; step <= 20; ++step) {
    const QColor fill = Mix(highlight, Qt::white, step / 20.0);
    if (ContrastRatio(fill, text) >= 7.0) return fill;
  }
  return Qt::white;
}

}  // namespace tk
