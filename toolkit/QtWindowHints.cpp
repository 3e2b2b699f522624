#include "QtWindowHints.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tk {

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// _NET_WM_STATE of the unmapped `window` gains SKIP_TASKBAR and SKIP_PAGER.
// Qt writes the property again at each showing and keeps the states it does
// not manage itself, these among them.
void SkipTaskbar(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  std::vector<xcb_atom_t> atoms;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* have = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    atoms.assign(have, have + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t atom = Atom(c, name);
    bool present = false;
    for (xcb_atom_t a : atoms) present |= a == atom;
    if (!present) atoms.push_back(atom);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(c);
}

// Writes the hints at each showing of the widget it watches: Qt sends the
// show event after it has made the native window and before it maps it.
class DialogHints : public QObject {
 public:
  static constexpr const char* Name = "jingler-dialog-hints";
  DialogHints(QWidget* dialog, QWidget* owner) : QObject(dialog), owner_(owner) {
    setObjectName(Name);
  }
  void SetOwner(QWidget* owner) { owner_ = owner; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = static_cast<QWidget*>(watched);
    QWindow* window = dialog->windowHandle();
    if (window == nullptr) return false;
    if (owner_ != nullptr && owner_->windowHandle() != nullptr)
      window->setTransientParent(owner_->windowHandle());
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
      if (x11 != nullptr && x11->connection() != nullptr)
        SkipTaskbar(x11->connection(), static_cast<xcb_window_t>(window->winId()));
    }
    return false;
  }

 private:
  QPointer<QWidget> owner_;
};

}  // namespace

void MakeDialogOf(QWidget* dialog, QWidget* owner) {
  if (dialog == nullptr) return;
  // Found by name: the class has no meta-object of its own to be found by.
  if (QObject* hints = dialog->findChild<QObject*>(DialogHints::Name, Qt::FindDirectChildrenOnly)) {
    static_cast<DialogHints*>(hints)->SetOwner(owner);
    return;
  }
  dialog->installEventFilter(new DialogHints(dialog, owner));
}

void FitOnScreen(QWidget* dialog, const QWidget* owner) {
  if (dialog == nullptr) return;
  const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QMargins frame;
  if (owner != nullptr) {
    const QWidget* top = owner->window();
    const QRect f = top->frameGeometry(), g = top->geometry();
    // One pixel more each way: scaled, a frame edge is a fraction of a pixel.
    frame = QMargins(g.left() - f.left() + 1, g.top() - f.top() + 1, f.right() - g.right() + 1,
                     f.bottom() - g.bottom() + 1);
  }
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  const QSize want = dialog->sizeHint().expandedTo(dialog->size());
  if (want.width() > room.width() || want.height() > room.height())
    dialog->resize(want.boundedTo(room));
}

}  // namespace tk
