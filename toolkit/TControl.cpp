#include "TControl.h"

#include <algorithm>

#include "QtControlImpl.h"
#include "TForm.h"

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
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}
