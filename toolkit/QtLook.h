// Toolkit-private: the colours the toolkit derives for what it adds to the
// platform's look (a button's progress fill), measured the way the web's
// accessibility guidelines measure contrast.
#pragma once

#include <QColor>
#include <QPalette>

namespace tk {

// The contrast ratio of two colours, 1 (the same) to 21 (black on white):
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast that text keeps on what the toolkit paints behind it.
inline constexpr double MinTextContrast = 4.5;

// The fill behind a sounding button's caption: the palette's highlight,
// mixed with white just far enough that the button text has 7 : 1 on it,
// well above MinTextContrast.
QColor ProgressFill(const QPalette& palette);

}  // namespace tk
