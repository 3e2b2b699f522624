/*
 * Plays a user at the keyboard and mouse by building Qt events and sending them straight to the
 * widgets behind the toolkit's controls. The input calls first find the widget that should receive
 * an event, such as a popup, the focus widget or the innermost child, and then send it there.
 * Sending is synchronous, so the handlers have run when it returns, but work they queue for later
 * needs an event loop, such as the one in Wait. The dialog answers and modal actions send nothing;
 * they are stored in the shared ToolkitState.
 */
#include "TUserInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "KeyMap.h"
#include "QtControlImpl.h"
#include "QtMenuItemImpl.h"
#include "TComboBox.h"
#include "TForm.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TRadioGroup.h"
#include "TSpinButton.h"
#include "ToolkitState.h"

namespace {

// Where the window system would deliver a key for `form`: an open popup
// menu first, else the form's focused widget, else its window.
QWidget* KeyTarget(TForm* form) {
  // The active popup is application-wide, so while one is open it gets the key whatever `form` was
  // passed.
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->focusWidget() ? popup->focusWidget() : popup;
  QWidget* window = form->Impl()->widget;
  // This is the window's own record of its focus, which exists even while the window is not the
  // active one.
  QWidget* focus = window->focusWidget();
  return focus ? focus : window;
}

void SendKey(QWidget* target, QEvent::Type type, TKey key, TShiftState shift, bool autoRepeat) {
  const tk::NativeKey k = tk::NativeKeyFor(key, shift);
  QKeyEvent event(type, k.qtKey, k.modifiers, k.scanCode, 0, 0, k.text, autoRepeat);
  QCoreApplication::sendEvent(target, &event);
}

// Letters, digits and the space go out as real keys with press and release. 'G' becomes VK_A + 6
// with ssShift, and 'g' the same key without it.
void SendChar(QWidget* target, QChar c) {
  if (c == QLatin1Char('\b')) {
    SendKey(target, QEvent::KeyPress, VK_BACK, 0, false);
    SendKey(target, QEvent::KeyRelease, VK_BACK, 0, false);
    return;
  }
  // Zero stands for "no key found" and leads to the text-only events at the end.
  TKey vk = 0;
  TShiftState shift = 0;
  const char a = c.toLatin1();
  if (a >= '0' && a <= '9') vk = static_cast<TKey>(VK_0 + (a - '0'));
  if (a >= 'a' && a <= 'z') vk = static_cast<TKey>(VK_A + (a - 'a'));
  if (a >= 'A' && a <= 'Z') {
    vk = static_cast<TKey>(VK_A + (a - 'A'));
    shift = ssShift;
  }
  if (a == ' ') vk = VK_SPACE;
  if (vk) {
    SendKey(target, QEvent::KeyPress, vk, shift, false);
    SendKey(target, QEvent::KeyRelease, vk, shift, false);
    return;
  }
  // Anything else arrives as its text alone, as from an input method.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
  QCoreApplication::sendEvent(target, &release);
}

// Asks the window where the focus ended up, since a control may hand it on to an inner widget. The
// control's own widget is used only if the window has no focus widget.
QWidget* FocusTarget(TControl* control) {
  control->SetFocus();
  QWidget* w = control->Impl()->widget;
  QWidget* focus = w->window()->focusWidget();
  return focus ? focus : w;
}

// Null for a control without a line edit, including a combo box that is not editable.
QLineEdit* LineEditOf(TControl* control) {
  QWidget* w = control->Impl()->widget;
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
  return nullptr;
}

// A point that the widget counts as on it: its centre, or for a check box
// or radio button the middle of its indicator.
QPoint HitPoint(QWidget* w) {
  // A check box can be wider than its clickable part, so the centre of a wide one may miss; the
  // indicator always counts.
  if (auto* check = qobject_cast<QCheckBox*>(w)) {
    QStyleOptionButton option;
    option.initFrom(check);
    return w->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check).center();
  }
  return w->rect().center();
}

// `held` is the button state after the event: the left button for a press, none for its release.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  const QPointF local(at);
  const QPointF global(w->mapToGlobal(at));
  QMouseEvent event(type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// The innermost widget under `at`, where the window system would send the
// mouse.
QWidget* MouseTarget(QWidget* w, QPoint& at) {
  // `at` is both input and output: it comes back in the returned widget's coordinates, so the two
  // must be used together. With a child at (40, 0), the point (50, 10) becomes (10, 10).
  QWidget* child = w->childAt(at);
  if (!child) return w;
  at = child->mapFrom(w, at);
  return child;
}

}  // namespace

void TUserInput::PressKey(TForm* form, TKey key, TShiftState shift) {
  QWidget* target = KeyTarget(form);
  SendKey(target, QEvent::KeyPress, key, shift, false);
  // The press may have closed a menu or moved the focus.
  SendKey(KeyTarget(form), QEvent::KeyRelease, key, shift, false);
}

// The target is looked up on every call, so a KeyUp after the focus has moved goes to the newly
// focused widget.
void TUserInput::KeyDown(TForm* form, TKey key, TShiftState shift, bool autoRepeat) {
  SendKey(KeyTarget(form), QEvent::KeyPress, key, shift, autoRepeat);
}

void TUserInput::KeyUp(TForm* form, TKey key, TShiftState shift, bool autoRepeat) {
  SendKey(KeyTarget(form), QEvent::KeyRelease, key, shift, autoRepeat);
}

// The target is chosen once, so the whole text goes to it even if a character moves the focus.
void TUserInput::Type(TControl* control, const std::string& text) {
  QWidget* target = FocusTarget(control);
  for (QChar c : QString::fromStdString(text)) SendChar(target, c);
}

void TUserInput::ClearText(TControl* control) {
  QWidget* target = FocusTarget(control);
  // Only the selection is set directly. The deletion goes through a real key, so the control's key
  // and change handling runs.
  if (QLineEdit* edit = LineEditOf(control)) edit->selectAll();
  SendKey(target, QEvent::KeyPress, VK_DELETE, 0, false);
  SendKey(target, QEvent::KeyRelease, VK_DELETE, 0, false);
}

void TUserInput::PickItem(TComboBox* combo, int index) {
  auto* w = static_cast<QComboBox*>(combo->Impl()->widget);
  w->showPopup();
  QAbstractItemView* view = w->view();
  view->setCurrentIndex(w->model()->index(index, w->modelColumn(), w->rootModelIndex()));
  // Enter in the open list picks the current item, as a click does.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, QStringLiteral("\r"));
  QCoreApplication::sendEvent(view, &press);
  // Enter leaves the list open when no item can be picked, as for an index out of range. An open
  // popup would catch the keys of later calls.
  if (view->isVisible()) w->hidePopup();
}

void TUserInput::Click(TControl* control) {
  QWidget* w = control->Impl()->widget;
  QPoint at = HitPoint(w);
  // A button takes the click itself; for other controls it goes to the inner widget under the
  // point, and `at` is converted to match.
  QWidget* target = qobject_cast<QAbstractButton*>(w) ? w : MouseTarget(w, at);
  SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void TUserInput::ClickAt(TControl* control, double across) {
  QWidget* w = control->Impl()->widget;
  // Width minus one keeps `across` = 1 on the last pixel: a width of 101 gives x = 100, and 0.5
  // gives 50.
  QPoint at(static_cast<int>((w->width() - 1) * across), w->height() / 2);
  QWidget* target = MouseTarget(w, at);
  SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void TUserInput::PickRadioItem(TRadioGroup* group, int index) {
  // `index` counts in the order of the group's child list; radio buttons nested deeper are not
  // included.
  const QList<QRadioButton*> buttons =
      group->Impl()->widget->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
  if (index < 0 || index >= buttons.size()) return;
  QWidget* button = buttons[index];
  const QPoint at = button->rect().center();
  SendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void TUserInput::DoubleClick(TControl* control) {
  QWidget* w = control->Impl()->widget;
  QPoint at = HitPoint(w);
  QWidget* target = qobject_cast<QAbstractButton*>(w) ? w : MouseTarget(w, at);
  SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
  // Qt reports the second press of a double-click as this event in place of a press, so the
  // sequence is press, release, double-click, release.
  SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void TUserInput::HoldSpin(TSpinButton* spin, bool up, int milliseconds) {
  QWidget* w = spin->Impl()->widget;
  // Aims at the middle of the upper or lower half: at a height of 40, y is 10 for up and 30 for
  // down.
  const QPoint at(w->width() / 2, up ? w->height() / 4 : (w->height() * 3) / 4);
  QPoint local = at;
  QWidget* arrow = MouseTarget(w, local);
  SendMouse(arrow, QEvent::MouseButtonPress, local, Qt::LeftButton);
  // The event loop runs while the button is down, so timers that repeat the step can fire.
  Wait(milliseconds);
  SendMouse(arrow, QEvent::MouseButtonRelease, local, Qt::NoButton);
}

void TUserInput::HighlightMenuItem(TMenuItem* item) {
  std::vector<TMenuItem*> chain;
  // Built from the item upwards, so the front is the bar's entry and the back is `item`, which
  // must not be null.
  for (TMenuItem* i = item; i; i = i->ParentItem()) chain.insert(chain.begin(), i);
  // The bar that shows the chain's top menu.
  QMenuBar* bar = nullptr;
  for (QObject* o : chain.front()->Impl()->action->associatedObjects())
    if ((bar = qobject_cast<QMenuBar*>(o))) break;
  if (!bar) return;
  // A press on the bar's entry, as the mouse opens a menu (a disabled one
  // stays shut).
  QAction* top = chain.front()->Impl()->action.get();
  SendMouse(bar, QEvent::MouseButtonPress, bar->actionGeometry(top).center(), Qt::LeftButton);
  // No menu opened, so there is nothing to walk through.
  if (!qobject_cast<QMenu*>(QApplication::activePopupWidget())) return;
  QMenu* menu = chain.front()->Impl()->menu.get();
  // For File > Recent > Item, the first pass highlights Recent and opens its submenu, and the
  // second highlights Item. A chain of one entry only opens its menu.
  for (size_t i = 1; i < chain.size() && menu; ++i) {
    QAction* action = chain[i]->Impl()->action.get();
    if (!menu->isVisible())
      menu->popup(
          bar->mapToGlobal(bar->actionGeometry(chain.front()->Impl()->action.get()).bottomLeft()));
    menu->setActiveAction(action);
    QMenu* next = chain[i]->Impl()->menu.get();
    // Only submenus on the way to `item` are opened; the submenu of `item` itself is not.
    if (next && i + 1 < chain.size()) {
      next->popup(menu->mapToGlobal(menu->actionGeometry(action).topRight()));
    }
    menu = next;
  }
}

// Other popups, such as a combo box's list, do not count.
bool TUserInput::MenuOpen() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
}

// Appends to a queue, whereas the answer setters below replace the previous answer.
void TUserInput::WhenModal(std::function<void(TForm& form)> action) {
  tk::ToolkitState::Get().whenModal.push_back(std::move(action));
}

void TUserInput::AnswerFileDialogs(FileAnswer answer) {
  tk::ToolkitState::Get().fileAnswer = std::move(answer);
}

void TUserInput::AnswerMessages(std::function<void(const std::string& text)> sink) {
  tk::ToolkitState::Get().messageAnswer = std::move(sink);
}

void TUserInput::AnswerQuestions(std::function<int(const std::string& text)> answer) {
  tk::ToolkitState::Get().questionAnswer = std::move(answer);
}

// Nothing here resets the count, so compare the values before and after the step of interest.
int TUserInput::Beeps() { return tk::ToolkitState::Get().beeps; }

void TUserInput::DropFiles(TControl* control, const std::vector<std::string>& paths) {
  QWidget* widget = control->Impl()->widget;
  // Climbs to the nearest ancestor that accepts drops; without one, nothing is sent.
  QWidget* area = widget;
  while (area != nullptr && !area->acceptDrops()) area = area->parentWidget();
  if (area == nullptr) return;
  // The events only borrow this data and it is deleted at the end, so handlers must copy what they
  // want to keep.
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data->setUrls(urls);
  const QPointF at = widget->mapTo(area, widget->rect().center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &enter);
  // A drop event starts out ignored, so the files are dropped only if a handler accepted the
  // enter.
  if (enter.isAccepted()) {
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
  }
  delete data;
}

// Runs a nested event loop, so timers, queued messages and real input are handled before it
// returns, and their handlers may change or close forms.
void TUserInput::Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}
