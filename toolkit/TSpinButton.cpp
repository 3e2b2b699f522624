#include "TSpinButton.h"

#include <QResizeEvent>
#include <QToolButton>
#include <QWidget>

#include "QtControlImpl.h"

namespace {
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// Two arrow buttons, the up arrow in the top half and the down arrow in
// the bottom half of the control's rectangle.
class SpinWidget : public QWidget {
 public:
  SpinWidget() {
    up = MakeArrow(Qt::UpArrow);
    down = MakeArrow(Qt::DownArrow);
    // The arrows carry no text; a screen reader needs their sense.
    up->setAccessibleName(QStringLiteral("Up"));
    down->setAccessibleName(QStringLiteral("Down"));
  }
  QToolButton* up;
  QToolButton* down;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    const int w = event->size().width();
    const int h = event->size().height();
    up->setGeometry(0, 0, w, h / 2);
    down->setGeometry(0, h / 2, w, h - h / 2);
  }

 private:
  QToolButton* MakeArrow(Qt::ArrowType type) {
    auto* b = new QToolButton(this);
    b->setArrowType(type);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    b->setAutoRepeatDelay(kRepeatDelayMs);
    b->setAutoRepeatInterval(kRepeatIntervalMs);
    return b;
  }
};

SpinWidget* W(const TSpinButton* s) { return static_cast<SpinWidget*>(s->Impl()->widget); }
}  // namespace

TSpinButton::TSpinButton(TControl* parent)
    : TControl(std::make_unique<TControlImpl>(new SpinWidget), parent) {
  SpinWidget* w = W(this);
  w->setFocusPolicy(Qt::NoFocus);
  // clicked() comes at each repeat while held and once at the release.
  QObject::connect(w->up, &QToolButton::clicked, w, [this] { ClickUp(); });
  QObject::connect(w->down, &QToolButton::clicked, w, [this] { ClickDown(); });
}

void TSpinButton::ClickUp() {
  if (OnUpClick) OnUpClick(this);
}

void TSpinButton::ClickDown() {
  if (OnDownClick) OnDownClick(this);
}
