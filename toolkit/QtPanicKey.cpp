#include "QtPanicKey.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <functional>

#include "FormWidget.h"
#include "QtControlImpl.h"
#include "ToolkitState.h"

namespace {

template <class Field>
bool HasWritable(const QWidget* window) {
  for (const Field* field : window->findChildren<Field*>()) {
    if (field->isVisible() && field->isEnabled() && !field->isReadOnly()) return true;
  }
  return false;
}

// A field where Ctrl+A/C/V mean something: one that takes typing.
bool HasTextField(const QWidget* window) {
  return HasWritable<QLineEdit>(window) || HasWritable<QTextEdit>(window) ||
         HasWritable<QPlainTextEdit>(window);
}

// The main form (and what shares its keys) acts at the press whatever it
// holds: its own fields take digits, not clipboard keys.
bool ActsAtPress(const QWidget* window) {
  const TForm* main = tk::ToolkitState::Get().mainForm;
  if (main != nullptr && (tk::FormOf(window) == main || tk::KeySharingForm(window) == main))
    return true;
  return !HasTextField(window);
}

void Panic(const std::function<void()>& handler) {
  // A copy: the handler may open or close windows, or reset the hook.
  const std::function<void()> panic = handler;
  panic();
}

}  // namespace

bool QtPanicKey::Filter(QWidget* receiver, QEvent* event, bool repeat) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    armed_ = false;
    return false;
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const std::function<void()>* handler = tk::ToolkitState::Get().panicHandler;
  if (handler == nullptr || !*handler) {
    armed_ = false;
    return false;
  }
  const auto* key = static_cast<QKeyEvent*>(event);
  // Repeats of a held key are neither a new press nor the end of one.
  if (key->isAutoRepeat() || repeat) return false;
  const bool ctrl = key->key() == Qt::Key_Control;
  if (type == QEvent::KeyRelease) {
    if (ctrl && armed_) {
      armed_ = false;
      Panic(*handler);
    }
    return false;
  }
  if (!ctrl) {
    armed_ = false;
    return false;
  }
  if (ActsAtPress(receiver->window())) {
    armed_ = false;
    Panic(*handler);
    return true;
  }
  armed_ = true;
  return false;
}
