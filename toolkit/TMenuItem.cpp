/*
 * Builds each menu entry on a QAction, plus a QMenu once it has entries of its own. The item's
 * state is stored beside the action and copied to it by the setters, so the getters never ask Qt.
 * A click travels from the action's triggered signal to OnClick.
 */
#include "TMenuItem.h"

#include "QtMenuItemImpl.h"

namespace {
constexpr const char* kItemProperty = "tkMenuItem";
}  // namespace

// Both an item's action and its drop-down menu carry the item's address in this property, so
// either leads back to it; a null object or one without the property gives nullptr.
TMenuItem* TMenuItemImpl::ItemOf(const QObject* object) {
  if (!object) return nullptr;
  const QVariant v = object->property(kItemProperty);
  return v.isValid() ? static_cast<TMenuItem*>(v.value<void*>()) : nullptr;
}

TMenuItem::TMenuItem() : impl_(std::make_unique<TMenuItemImpl>()) {
  impl_->item = this;
  impl_->action = std::make_unique<QAction>();
  impl_->action->setProperty(kItemProperty, QVariant::fromValue(static_cast<void*>(this)));
  // A checkable QAction has already flipped its mark when triggered arrives, so the stored state
  // is put back before OnClick runs.
  QObject::connect(impl_->action.get(), &QAction::triggered, impl_->action.get(), [this] {
    // Choosing an item never toggles its check mark by itself: the handler
    // decides, as with the program's other check marks.
    impl_->action->setChecked(impl_->checked);
    if (OnClick) OnClick(this);
  });
}

TMenuItem::~TMenuItem() {
  // The children go first, last added first, while this item's menu and action still exist.
  auto items = std::move(impl_->items);
  for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
  if (impl_->action) impl_->action->blockSignals(true);
}

const std::string& TMenuItem::Caption() const { return impl_->caption; }

void TMenuItem::SetCaption(const std::string& caption) {
  impl_->caption = caption;
  const bool separator = caption == "-";
  impl_->action->setSeparator(separator);
  // Some styles print a separator's text on its line; a plain line has none.
  impl_->action->setText(separator ? QString() : QString::fromStdString(caption));
}

bool TMenuItem::Enabled() const { return impl_->enabled; }
void TMenuItem::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  impl_->action->setEnabled(enabled);
}

bool TMenuItem::Checked() const { return impl_->checked; }
void TMenuItem::SetChecked(bool checked) {
  impl_->checked = checked;
  // QAction shows a mark only when checkable; the first check makes it so, and it stays so after
  // unchecking.
  if (checked) impl_->action->setCheckable(true);
  impl_->action->setChecked(checked);
}

int TMenuItem::HelpContext() const { return impl_->helpContext; }
void TMenuItem::SetHelpContext(int context) { impl_->helpContext = context; }

void TMenuItem::Add(TMenuItem* item) {
  // The drop-down is made with the first child, so an item without children stays a plain entry.
  if (!impl_->menu) {
    impl_->menu = std::make_unique<QMenu>();
    impl_->menu->setProperty(kItemProperty, QVariant::fromValue(static_cast<void*>(this)));
    impl_->action->setMenu(impl_->menu.get());
  }
  item->impl_->parent = this;
  impl_->items.push_back(item);
  impl_->menu->addAction(item->impl_->action.get());
}

const std::vector<TMenuItem*>& TMenuItem::Items() const { return impl_->items; }
TMenuItem* TMenuItem::ParentItem() const { return impl_->parent; }

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}
