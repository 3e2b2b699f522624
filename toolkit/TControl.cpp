#include "TControl.h"

#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "QtControlImpl.h"

TControl::TControl(std::unique_ptr<TControlImpl> impl, TControl* parent)
    : impl_(std::move(impl)), parent_(parent) {
  impl_->control = this;
  tk::Bind(impl_->widget, this);
  if (parent_) {
    TControlImpl* p = parent_->impl_.get();
    // Windowed controls take the next place in their parent's tab order,
    // as they do when a layout is loaded; kinds that never take the focus
    // set -1 after construction.
    int next = 0;
    for (TControl* c : p->children)
      if (c->impl_->tabOrder >= 0) next = std::max(next, c->impl_->tabOrder + 1);
    impl_->tabOrder = next;
    p->children.push_back(this);
    impl_->widget->setParent(p->Container());
    impl_->widget->setVisible(true);
  }
}

TControl::~TControl() {
  if (impl_->alive) impl_->widget->blockSignals(true);
  // Components first (a timer must not tick into a half-destroyed form),
  // then the child controls, newest first, then the widget.
  std::vector<TComponent*> components;
  components.swap(impl_->components);
  for (auto it = components.rbegin(); it != components.rend(); ++it) delete *it;
  std::vector<TControl*> children;
  children.swap(impl_->children);
  for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
  if (parent_) {
    auto& siblings = parent_->impl_->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

namespace tk {

void OwnComponent(TControl* owner, TComponent* component) {
  if (owner) owner->Impl()->components.push_back(component);
}

void DisownComponent(TControl* owner, TComponent* component) {
  if (!owner) return;
  auto& list = owner->Impl()->components;
  list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

}  // namespace tk

void TControl::SetBounds(int left, int top, int width, int height) {
  impl_->left = left;
  impl_->top = top;
  impl_->width = width;
  impl_->height = height;
  impl_->widget->setGeometry(tk::Scale(left), tk::Scale(top), tk::Scale(width), tk::Scale(height));
}

int TControl::Left() const { return impl_->left; }
int TControl::Top() const { return impl_->top; }
int TControl::Width() const { return impl_->width; }
int TControl::Height() const { return impl_->height; }

bool TControl::Enabled() const { return impl_->enabled; }
void TControl::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  impl_->widget->setEnabled(enabled);
}

bool TControl::Visible() const { return impl_->visible; }
void TControl::SetVisible(bool visible) {
  impl_->visible = visible;
  impl_->widget->setVisible(visible);
}

int TControl::HelpContext() const { return impl_->helpContext; }
void TControl::SetHelpContext(int context) { impl_->helpContext = context; }

int TControl::TabOrder() const { return impl_->tabOrder; }
void TControl::SetTabOrder(int order) { impl_->tabOrder = order; }

const TFont& TControl::Font() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (c->impl_->fontSet) return c->impl_->font;
  return impl_->font;
}

void TControl::SetFont(const TFont& font) {
  impl_->font = font;
  impl_->fontSet = true;
  impl_->widget->setFont(tk::ToQFont(font));
  if (font.Color != clWindowText) tk::SetTextColor(impl_->widget, tk::ToQColor(font.Color));
}

void TControl::SetFocus() {
  QWidget* w = impl_->widget;
  if (w->isWindow()) {
    w->activateWindow();
    return;
  }
  w->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const {
  QWidget* focus = impl_->widget->window()->focusWidget();
  return focus && tk::ControlOf(focus) == this;
}

TControl* TControl::Parent() const { return parent_; }

TForm* TControl::OwnerForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->impl_->form;
}

namespace {

// The widgets a screen reader meets for a control: the control's own and, for
// a combo box, its edit line, which has the focus (and on some desktops the
// box itself reads out its text instead of a name).
std::vector<QWidget*> SpeakingWidgets(QWidget* widget) {
  std::vector<QWidget*> widgets{widget};
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    widgets.push_back(combo->lineEdit());
  return widgets;
}

}  // namespace

std::string TControl::AccessibleName() const {
  return impl_->widget->accessibleName().toStdString();
}
void TControl::SetAccessibleName(const std::string& name) {
  // Qt announces every assignment; an unchanged name must not be re-read.
  const QString text = QString::fromStdString(name);
  for (QWidget* w : SpeakingWidgets(impl_->widget))
    if (w->accessibleName() != text) w->setAccessibleName(text);
}

std::string TControl::AccessibleDescription() const {
  return impl_->widget->accessibleDescription().toStdString();
}
void TControl::SetAccessibleDescription(const std::string& description) {
  const QString text = QString::fromStdString(description);
  for (QWidget* w : SpeakingWidgets(impl_->widget))
    if (w->accessibleDescription() != text) w->setAccessibleDescription(text);
}

std::string TControl::Hint() const { return impl_->widget->toolTip().toStdString(); }
void TControl::SetHint(const std::string& hint) {
  QWidget* w = impl_->widget;
  const QString text = QString::fromStdString(hint);
  if (w->toolTip() == text) return;
  w->setToolTip(text);
  // A tooltip on show follows the change (a countdown, say) instead of
  // keeping the text it opened with.
  if (QToolTip::isVisible() && w->underMouse()) {
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(QCursor::pos(), text, w);
  }
}
