#include "TPanel.h"

#include <qdrawutil.h>

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "QtControlImpl.h"

namespace {
// The end of `text` that fits in `width`: the whole text, else "…" and the
// rest from the first "/" that lets it fit, else the end cut anywhere.
QString TailThatFits(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const QString ellipsis(QChar(0x2026));
  for (qsizetype slash = text.indexOf('/', 1); slash > 0; slash = text.indexOf('/', slash + 1)) {
    const QString tail = ellipsis + text.mid(slash);
    if (metrics.horizontalAdvance(tail) <= width) return tail;
  }
  return metrics.elidedText(text, Qt::ElideLeft, width);
}

// Draws the outer bevel on the edge, the inner one a pixel inside it, and
// the caption in the middle.
class PanelWidget : public QWidget {
 public:
  TPanel* panel = nullptr;
  TBevelCut inner = TBevelCut::bvNone;
  TBevelCut outer = TBevelCut::bvRaised;
  QString caption;

  // The part of the caption shown, and the tooltip, for the present width
  // and font.
  void Refit() {
    shown_ = TailThatFits(caption, fontMetrics(), TextRect().width() - 2);
    setToolTip(shown_ == caption ? QString() : caption);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QRect r = rect();
    for (TBevelCut cut : {outer, inner}) {
      if (cut != TBevelCut::bvNone) {
        qDrawShadePanel(&p, r, palette(), cut == TBevelCut::bvLowered, 1);
      }
      r.adjust(1, 1, -1, -1);
    }
    if (!shown_.isEmpty()) p.drawText(TextRect(), Qt::AlignCenter, shown_);
  }
  void resizeEvent(QResizeEvent*) override { Refit(); }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) Refit();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QWidget::mouseDoubleClickEvent(event);
    if (panel && panel->OnDblClick) panel->OnDblClick(panel);
  }

 private:
  // Inside both bevels.
  QRect TextRect() const { return rect().adjusted(2, 2, -2, -2); }

  QString shown_;
};

struct PanelImpl : TControlImpl {
  PanelImpl() : TControlImpl(new PanelWidget) {}
  std::string caption;
};
PanelImpl* D(const TPanel* p) { return static_cast<PanelImpl*>(p->Impl()); }
PanelWidget* W(const TPanel* p) { return static_cast<PanelWidget*>(p->Impl()->widget); }
}  // namespace

TPanel::TPanel(TControl* parent) : TControl(std::make_unique<PanelImpl>(), parent) {
  PanelWidget* w = W(this);
  w->panel = this;
  w->setFocusPolicy(Qt::NoFocus);
  tk::PaintBackground(w, clBtnFace);
}

const std::string& TPanel::Caption() const { return D(this)->caption; }
void TPanel::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  W(this)->caption = QString::fromStdString(caption);
  W(this)->Refit();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  W(this)->inner = cut;
  W(this)->update();
}
void TPanel::SetBevelOuter(TBevelCut cut) {
  W(this)->outer = cut;
  W(this)->update();
}
