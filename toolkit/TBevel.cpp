#include "TBevel.h"

#include <QFrame>

#include "QtControlImpl.h"

TBevel::TBevel(TControl* parent) : TControl(std::make_unique<TControlImpl>(new QFrame), parent) {
  auto* w = static_cast<QFrame*>(Impl()->widget);
  w->setFrameStyle(QFrame::Box | QFrame::Sunken);
  w->setFocusPolicy(Qt::NoFocus);
  // A bevel is drawn under the controls it frames and never takes the mouse.
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->lower();
  Impl()->tabOrder = -1;
}
