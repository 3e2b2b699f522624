/*
 * Draws a peak meter in a plain Qt widget that holds the whole state: current peak, held peak,
 * frames held and clip latch. SetPeak stores linear values and asks for a repaint; painting
 * converts them to decibels and maps those to pixel rows. The public getters read the same widget
 * fields, so there is no second copy to keep in step. A click or ResetClip clears the latch alone.
 */
#include "TPeakMeter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "QtControlImpl.h"

namespace {

// Light on dark, as a desk's meters are: the bar and the marks keep more
// than 3 : 1 against the well (LookTest checks it).
const QColor Well(0x20, 0x20, 0x20);
const QColor Bar(0x3c, 0xc8, 0x50);
const QColor HotBar(0xf0, 0xc0, 0x30);  // above -6 dBFS
const QColor Hold(0xf0, 0xf0, 0xf0);
const QColor ClipLit(0xff, 0x40, 0x40);
const QColor ClipDark(0x50, 0x18, 0x18);
const QColor ZeroMark(0xc0, 0xc0, 0xc0);
constexpr float HotDb = -6.0f;
constexpr int LampHeight = 6;

// The logarithm has no finite value at zero, so silence maps to the bottom of the scale.
float DbOf(float linear) { return linear > 0 ? 20.0f * std::log10(linear) : MeterFloorDb; }

class MeterWidget : public QWidget {
 public:
  float peak = 0;
  float held = 0;
  int heldFor = 0;
  bool clipped = false;

  // The y of `db` on the scale below the lamp.
  int YOf(float db) const {
    const float f =
        (std::clamp(db, MeterFloorDb, MeterTopDb) - MeterFloorDb) / (MeterTopDb - MeterFloorDb);
    const int top = LampHeight + 1;
    // Row 0 is at the top, hence 1 - f. At height 100, top is 7 and 92 rows remain: 0 dB gives f =
    // 60/66 and y = 15.
    return top + static_cast<int>(std::lround((1.0f - f) * static_cast<float>(height() - 1 - top)));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Well);
    p.fillRect(QRect(0, 0, width(), LampHeight), clipped ? ClipLit : ClipDark);
    const int bottom = height() - 1;
    if (peak > 0 && DbOf(peak) > MeterFloorDb) {
      const int y = YOf(DbOf(peak));
      const int hot = YOf(HotDb);
      // Green stops at the -6 dB row; only a louder peak adds the amber part above it.
      p.fillRect(QRect(1, std::max(y, hot), width() - 2, bottom - std::max(y, hot) + 1), Bar);
      if (y < hot) p.fillRect(QRect(1, y, width() - 2, hot - y), HotBar);
    }
    if (held > 0 && DbOf(held) > MeterFloorDb)
      p.fillRect(QRect(1, YOf(DbOf(held)), width() - 2, 2), Hold);
    p.fillRect(QRect(0, YOf(0.0f), width(), 1), ZeroMark);
  }
  void mousePressEvent(QMouseEvent*) override {
    if (!clipped) return;
    clipped = false;
    update();
  }
};

MeterWidget* W(const TPeakMeter* m) { return static_cast<MeterWidget*>(m->Impl()->widget); }

}  // namespace

TPeakMeter::TPeakMeter(TControl* parent)
    : TControl(std::make_unique<TControlImpl>(new MeterWidget), parent) {
  W(this)->setFocusPolicy(Qt::NoFocus);
  Impl()->tabOrder = -1;
}

void TPeakMeter::SetPeak(float linear) {
  MeterWidget* w = W(this);
  const float peak = linear > 0 ? linear : 0.0f;  // NaN fails the test too
  const float held = w->held;
  const bool clipped = w->clipped;
  // An equal peak restarts the hold. After 45 lower frames heldFor is 45, and the next frame takes
  // over whatever its level.
  if (peak >= w->held || w->heldFor >= HoldFrames) {
    w->held = peak;
    w->heldFor = 0;
  } else {
    ++w->heldFor;
  }
  w->clipped = w->clipped || peak >= 1.0f;
  // Repainted only when something shown moved: silence fed to a silent
  // meter paints nothing.
  if (peak != w->peak || held != w->held || clipped != w->clipped) {
    w->peak = peak;
    w->update();
  }
}

float TPeakMeter::Peak() const { return W(this)->peak; }
float TPeakMeter::HeldPeak() const { return W(this)->held; }
bool TPeakMeter::Clipped() const { return W(this)->clipped; }

void TPeakMeter::ResetClip() {
  W(this)->clipped = false;
  W(this)->update();
}
