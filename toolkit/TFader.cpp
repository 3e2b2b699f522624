#include "TFader.h"

#include <QSlider>
#include <algorithm>

#include "QtControlImpl.h"

namespace {
QSlider* W(const TFader* f) { return static_cast<QSlider*>(f->Impl()->widget); }
}  // namespace

TFader::TFader(TControl* parent)
    : TControl(std::make_unique<TControlImpl>(new QSlider(Qt::Vertical)), parent) {
  QSlider* w = W(this);
  w->setFocusPolicy(Qt::StrongFocus);
  w->setTickPosition(QSlider::TicksBothSides);
  // actionTriggered comes only from the operator (mouse, keys, wheel);
  // valueChanged would come from SetPosition too. The value is set by the
  // time the slider's action has been applied, which is when sliderMoved or
  // valueChanged follows; taking it there keeps one OnChange per change.
  QObject::connect(w, &QSlider::actionTriggered, w, [this, w](int) {
    if (w->sliderPosition() != w->value() && OnChange) {
      w->setValue(w->sliderPosition());
      OnChange(this);
    }
  });
}

void TFader::SetRange(int min, int max) {
  const QSignalBlocker quiet(W(this));
  W(this)->setRange(min, std::max(min, max));
}

int TFader::Min() const { return W(this)->minimum(); }
int TFader::Max() const { return W(this)->maximum(); }
int TFader::Position() const { return W(this)->value(); }

void TFader::SetPosition(int position) {
  const QSignalBlocker quiet(W(this));
  W(this)->setValue(position);
}

void TFader::SetLineSize(int step) { W(this)->setSingleStep(step); }
void TFader::SetPageSize(int step) { W(this)->setPageStep(step); }
