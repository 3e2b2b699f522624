#include "TPanel.h"

#include <qdrawutil.h>

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "QtControlImpl.h"

namespace {
// Draws the outer bevel on the edge, the inner one a pixel inside it, and
// the caption in the middle.
class PanelWidget : public QWidget {
 public:
  TPanel* panel = nullptr;
  TBevelCut inner = TBevelCut::bvNone;
  TBevelCut outer = TBevelCut::bvRaised;
  QString caption;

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
    if (!caption.isEmpty()) p.drawText(r, Qt::AlignCenter, caption);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QWidget::mouseDoubleClickEvent(event);
    if (panel && panel->OnDblClick) panel->OnDblClick(panel);
  }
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
  W(this)->update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  W(this)->inner = cut;
  W(this)->update();
}
void TPanel::SetBevelOuter(TBevelCut cut) {
  W(this)->outer = cut;
  W(this)->update();
}
