#include "QtApplication.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <algorithm>

#include "FormWidget.h"
#include "KeyMap.h"
#include "QtControlImpl.h"
#include "QtFocusRing.h"
#include "QtMenuItemImpl.h"
#include "TButton.h"
#include "TForm.h"
#include "TMenuItem.h"
#include "ToolkitState.h"

namespace {

// The button that Enter presses: the focused button, else the form's
// default button; Esc presses the cancel button. Only one that can take the
// focus (enabled and shown) counts.
TButton* DialogButton(TForm* form, TKey key) {
  auto usable = [](TButton* b) { return b && b->Enabled() && b->Impl()->widget->isVisible(); };
  if (key == VK_RETURN) {
    if (auto* focused = dynamic_cast<TButton*>(form->ActiveControl()); usable(focused))
      return focused;
  }
  std::vector<TControl*> pending{form};
  while (!pending.empty()) {
    TControl* c = pending.back();
    pending.pop_back();
    for (TControl* child : c->Impl()->children) {
      if (auto* b = dynamic_cast<TButton*>(child); usable(b)) {
        if (key == VK_RETURN && b->Default()) return b;
        if (key == VK_ESCAPE && b->Cancel()) return b;
      }
      pending.push_back(child);
    }
  }
  return nullptr;
}

// Draws the button that Enter would press now as the default button, and no
// other: the focused button while one has the focus, so the operator sees
// that Enter goes to it and not to the form's default button.
void MarkEnterButton(TForm* form) {
  TButton* target = DialogButton(form, VK_RETURN);
  std::vector<TControl*> pending{form};
  while (!pending.empty()) {
    TControl* c = pending.back();
    pending.pop_back();
    for (TControl* child : c->Impl()->children) {
      if (dynamic_cast<TButton*>(child))
        static_cast<QPushButton*>(child->Impl()->widget)->setDefault(child == target);
      pending.push_back(child);
    }
  }
}

// F1 on a form: a form with key preview asks for its own context first;
// otherwise, or when that request failed, the focused control's context or
// that of its nearest enclosing control or form with one.
void FormHelp(TForm* form) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (form->KeyPreview() && form->HelpContext() != 0 && state.RequestHelp(form->HelpContext()))
    return;
  TControl* start = form->ActiveControl();
  for (TControl* c = start ? start : form; c; c = c->Parent()) {
    if (c->HelpContext() != 0) {
      state.RequestHelp(c->HelpContext());
      return;
    }
  }
}

}  // namespace

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setQuitOnLastWindowClosed(false);
  // Menus, message boxes and the file dialog in the family of the forms.
  QFont f = font();
  f.setFamilies({tk::kSystemFamily});
  setFont(f);
}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
  // The control with the focus always shows it, however the focus came: Qt's
  // styles draw the focus frame only after focus moved by keyboard, so a
  // click (or a dialog coming back) would leave Enter's target unmarked.
  if (event->type() == QEvent::FocusIn && receiver->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(receiver);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (TForm* form = tk::FormOf(widget)) {
      MarkEnterButton(form);
      TControl* control = tk::ControlOf(widget);
      tk::FocusRing::Follow(control != nullptr && control != form ? control->Impl()->widget
                                                                  : nullptr);
    }
  }
  const bool fresh = receiver->isWidgetType() &&
                     std::find(keysInFlight_.begin(), keysInFlight_.end(), event) ==
                         keysInFlight_.end();
  if (fresh &&
      panic_.Filter(static_cast<QWidget*>(receiver), event,
                    event->type() == QEvent::KeyPress && IsRepeat(*static_cast<QKeyEvent*>(event))))
    return true;
  if (fresh && event->type() == QEvent::KeyRelease) NoteRelease(*static_cast<QKeyEvent*>(event));
  if (event->type() != QEvent::KeyPress || !receiver->isWidgetType() ||
      std::find(keysInFlight_.begin(), keysInFlight_.end(), event) != keysInFlight_.end())
    return QApplication::notify(receiver, event);

  auto* key = static_cast<QKeyEvent*>(event);
  auto* widget = static_cast<QWidget*>(receiver);
  keysInFlight_.push_back(event);
  bool used = false;
  if (auto* menu = qobject_cast<QMenu*>(widget->window())) {
    used = MenuKey(menu, key);
  } else if (TForm* form = tk::FormOf(widget)) {
    used = FormKey(form, key, widget->window()->windowType() == Qt::Popup);
  } else if (TForm* sharer = tk::KeySharingForm(widget->window())) {
    // Only the key preview: help, Enter and Esc keep to the window's own.
    TKey vk = tk::KeyFromEvent(*key);
    const bool blocked = tk::ToolkitState::Get().modalRuns > 0 || activeModalWidget() != nullptr;
    if (vk != 0 && !blocked)
      used = PreviewKey(sharer, *key, vk, tk::ShiftFromModifiers(key->modifiers()));
  }
  const bool result = used ? true : QApplication::notify(receiver, event);
  keysInFlight_.erase(std::find(keysInFlight_.begin(), keysInFlight_.end(), event));
  return result;
}

bool QtApplication::IsRepeat(const QKeyEvent& press) const {
  if (press.isAutoRepeat()) return true;
  return releasedAt_ != 0 && press.timestamp() == releasedAt_ &&
         press.nativeScanCode() == releasedScanCode_;
}

void QtApplication::NoteRelease(const QKeyEvent& release) {
  if (release.isAutoRepeat()) return;
  releasedScanCode_ = release.nativeScanCode();
  releasedAt_ = release.timestamp();
}

bool QtApplication::PreviewKey(TForm* form, const QKeyEvent& event, TKey& key,
                               TShiftState shift) const {
  if (!form->KeyPreview() || !form->OnKeyDown || IsRepeat(event)) return false;
  form->OnKeyDown(form, key, shift);
  return key == 0;  // the handler took the key
}

bool QtApplication::FormKey(TForm* form, QKeyEvent* event, bool inPopup) {
  TKey key = tk::KeyFromEvent(*event);
  const TShiftState shift = tk::ShiftFromModifiers(event->modifiers());
  if (key == 0) return false;
  if (PreviewKey(form, *event, key, shift)) return true;
  if (key == VK_F1) {
    if (shift == 0) FormHelp(form);
    return true;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && shift == 0 && !event->isAutoRepeat() && !inPopup) {
    if (TButton* button = DialogButton(form, key)) {
      button->Click();
      return true;
    }
  }
  return false;
}

bool QtApplication::MenuKey(QMenu* menu, QKeyEvent* event) {
  if (tk::KeyFromEvent(*event) != VK_F1) return false;
  if (tk::ShiftFromModifiers(event->modifiers()) != 0) return true;
  // The highlighted item's context, else that of the nearest menu above it
  // with one; the menu closes before help is asked for.
  int context = 0;
  for (TMenuItem* item = TMenuItemImpl::ItemOf(menu->activeAction()); item && context == 0;
       item = item->ParentItem())
    context = item->HelpContext();
  if (context == 0) {
    for (TMenuItem* item = TMenuItemImpl::ItemOf(menu); item && context == 0;
         item = item->ParentItem())
      context = item->HelpContext();
  }
  if (context == 0) return true;
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  tk::ToolkitState::Get().RequestHelp(context);
  return true;
}
