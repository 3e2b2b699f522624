#include "TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <map>

#include "MenuBarHost.h"
#include "MessageEvent.h"
#include "QtControlImpl.h"
#include "QtMenuItemImpl.h"
#include "QtWindowHints.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "ToolkitState.h"
#include "WindowRegistry.h"

namespace {

// The program's focused form (the state's activeForm): changes only when a
// non-modal form of ours takes the focus (or is shown). Modal runs, other
// programs and focus coming back from a dialog leave it alone.
void SetActive(TForm* form) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (form == state.activeForm) return;
  TForm* previous = state.activeForm;
  state.activeForm = form;
  if (previous && previous->OnDeactivate) previous->OnDeactivate(previous);
  if (form && form->OnActivate) form->OnActivate(form);
}

void FormShown(TForm* form) {
  if (form->Modal() || tk::ToolkitState::Get().modalRuns > 0) return;
  SetActive(form);
}

void FormActivated(TForm* form) {
  // A window system's activation counts only for a shown non-modal form
  // while no modal run is under way; a dialog's end hands the focus back to
  // the form that was focused, which changes nothing.
  if (form->Modal() || tk::ToolkitState::Get().modalRuns > 0 || !form->Visible() ||
      form->ShownOver())
    return;
  SetActive(form);
}

void FormHidden(TForm* form) {
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (state.activeForm != form) return;
  TForm* main = state.mainForm;
  TForm* next = (main && main != form && main->Visible()) ? main : nullptr;
  if (next) {
    SetActive(next);
  } else {
    state.activeForm = nullptr;
  }
}

struct FormImpl;
void FrameKnown(FormImpl* d);

// The top-level window. A close from the window system goes through the
// form's own close rules, which hide the window or refuse.
class FormWindow : public QWidget {
 public:
  TForm* form = nullptr;
  FormImpl* impl = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (form) form->Close();
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && form) FormActivated(form);
    // The window manager's frame is known from the first move or resize it
    // reports after the window is mapped.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && impl)
      FrameKnown(impl);
    return QWidget::event(event);
  }
};

// Receives the messages posted to the form's handle, on the UI thread.
class MessageSink : public QObject {
 public:
  explicit MessageSink(FormImpl* form) : form_(form) {}
  bool event(QEvent* event) override;

 private:
  FormImpl* form_;
};

struct FormImpl : TControlImpl, MenuBarHost {
  FormImpl() : TControlImpl(new FormWindow) {
    client = new QWidget(widget);
    container = client;
    sink = std::make_unique<MessageSink>(this);
  }
  void MenuChanged(TMainMenu* changed) override;
  void MenuGone(TMainMenu* gone) override;

  QWidget* client;
  QMenuBar* bar = nullptr;
  std::string caption;
  int clientWidth = 0, clientHeight = 0;
  int designLeft = 0, designTop = 0;
  TPosition position = TPosition::poDesigned;
  TFormBorderStyle border = TFormBorderStyle::bsSizeable;
  TBorderIcons icons = biSystemMenu | biMinimize | biMaximize;
  TColor color = clBtnFace;
  bool keyPreview = false;
  bool editing = false;
  bool over = false;  // shown by ShowOver
  TMainMenu* menu = nullptr;
  TControl* activeControl = nullptr;  // asked for; the focus decides afterwards
  uint16_t handle = 0;
  std::unique_ptr<MessageSink> sink;
  std::map<uint16_t, TMessageHandler> handlers;
  bool modal = false;
  int modalResult = mrNone;
  QEventLoop* loop = nullptr;
  unsigned modalRun = 0;  // counts modal runs, so a late queued action finds its run gone
  bool created = false;
  bool destroyed = false;
  // Shown modally over the main form: a dialog for the window manager.
  bool dialog = false;
  // Shown, and its frame not yet seen: the place is checked once more.
  bool placePending = false;
};

// The frame the window manager last put around a form, for placing the
// next one before its own frame is known: the managers put the same frame
// around every window of a kind.
QMargins lastFrame;

bool MessageSink::event(QEvent* event) {
  if (event->type() != tk::MessageEvent::EventType()) return QObject::event(event);
  TMessage message = static_cast<tk::MessageEvent*>(event)->Message();
  auto it = form_->handlers.find(message.Msg);
  if (it != form_->handlers.end() && it->second) {
    // A copy: the handler may replace itself while it runs.
    TMessageHandler handler = it->second;
    handler(message);
  }
  return true;
}

FormImpl* D(const TForm* form) { return static_cast<FormImpl*>(form->Impl()); }

void Relayout(FormImpl* d) {
  const int w = tk::Scale(d->clientWidth);
  const int h = tk::Scale(d->clientHeight);
  int barHeight = 0;
  if (d->bar) {
    barHeight = d->bar->sizeHint().height();
    d->bar->setGeometry(0, 0, w, barHeight);
  }
  d->client->setGeometry(0, barHeight, w, h);
  if (d->border == TFormBorderStyle::bsSizeable) {
    d->widget->setMinimumSize(0, 0);
    d->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    d->widget->resize(w, h + barHeight);
  } else {
    d->widget->setFixedSize(w, h + barHeight);
  }
}

void ShowMenu(FormImpl* d, TMainMenu* menu) {
  d->menu = menu;
  if (!menu) {
    delete d->bar;
    d->bar = nullptr;
    Relayout(d);
    return;
  }
  if (!d->bar) {
    d->bar = new QMenuBar(d->widget);
    d->bar->setNativeMenuBar(false);
    d->bar->show();
  }
  d->bar->clear();
  for (TMenuItem* item : menu->Items()) d->bar->addAction(item->Impl()->action.get());
  Relayout(d);
}

void FormImpl::MenuChanged(TMainMenu* changed) {
  if (menu == changed) ShowMenu(this, changed);
}

void FormImpl::MenuGone(TMainMenu* gone) {
  if (menu == gone) ShowMenu(this, nullptr);
}

void ApplyWindowFlags(FormImpl* d) {
  const bool dialog = d->dialog || d->border == TFormBorderStyle::bsDialog;
  Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
  if (d->border == TFormBorderStyle::bsNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    // Customized hints: only the boxes asked for, so that a form without a
    // system menu has no close box where the window manager honours hints.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (d->icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((d->icons & biMinimize) && !dialog) flags |= Qt::WindowMinimizeButtonHint;
    if ((d->icons & biMaximize) && d->border == TFormBorderStyle::bsSizeable)
      flags |= Qt::WindowMaximizeButtonHint;
  }
  const bool shown = d->widget->isVisible();
  d->widget->setWindowFlags(flags);
  if (shown) d->widget->show();
}

void CollectTabChain(TControl* parent, std::vector<TControl*>& out) {
  std::vector<TControl*> kids = parent->Impl()->children;
  std::stable_sort(kids.begin(), kids.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TControl* c : kids) {
    if (c->TabOrder() < 0) continue;
    out.push_back(c);
    CollectTabChain(c, out);
  }
}

// The frame around a shown window, once the window manager has put one.
bool FrameOf(const QWidget* w, QMargins* frame) {
  const QRect f = w->frameGeometry(), g = w->geometry();
  if (!w->isVisible() || f == g) return false;
  *frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
  return true;
}

// The window's place: the design position, or centred on the screen, with
// the whole frame inside the screen's available area. A place that would put
// any of it outside is moved in just far enough (a design position laid out
// for a large screen, a scaled-up window on a small one); a frame larger
// than the area keeps its top left corner inside.
//
// Before the first showing the frame is not known: the last one seen stands
// in for it, and the place is checked once more when the window manager has
// put its frame around the window (FrameKnown). A window is never moved in
// reply to a manager's configure beyond that once per showing.
void Place(FormImpl* d) {
  QWidget* w = d->widget;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  QMargins frame = lastFrame;
  FrameOf(w, &frame);
  const QSize size = w->size().grownBy(frame);
  QPoint at;
  if (d->position == TPosition::poScreenCenter) {
    at = area.center() - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2);
  } else {
    at = QPoint(tk::Scale(d->designLeft), tk::Scale(d->designTop));
  }
  at.setX(std::max(area.left(), std::min(at.x(), area.left() + area.width() - size.width())));
  at.setY(std::max(area.top(), std::min(at.y(), area.top() + area.height() - size.height())));
  if (w->pos() != at) w->move(at);
}

void FrameKnown(FormImpl* d) {
  if (!d->placePending || !FrameOf(d->widget, &lastFrame)) return;
  d->placePending = false;
  Place(d);
}

// A form run modally over the main form is its dialog: typed as a dialog
// and transient for the main window, so that the window manager keeps it
// above the main window, gives it no minimise or maximise box and lists it
// in no taskbar. The main form itself, and forms run before there is one,
// stay windows of their own.
void BecomeDialog(TForm* form, FormImpl* d) {
  TForm* main = tk::ToolkitState::Get().mainForm;
  if (main == nullptr || main == form || d->dialog) return;
  d->dialog = true;
  ApplyWindowFlags(d);
  tk::MakeDialogOf(d->widget, main->Impl()->widget);
}

bool CanFocus(TControl* c) {
  QWidget* w = c->Impl()->widget;
  return w->focusPolicy() != Qt::NoFocus && w->isEnabled() && c->Visible();
}

// Before each showing: the tab chain in tab order, the window's place and
// the first focus (the active control asked for, else the first in tab
// order), as a form does when it is shown.
void PrepareShow(TForm* form, FormImpl* d) {
  std::vector<TControl*> chain;
  CollectTabChain(form, chain);
  QWidget* previous = nullptr;
  for (TControl* c : chain) {
    QWidget* w = c->Impl()->widget;
    if (w->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }

  Place(d);

  QWidget* focus = d->widget->focusWidget();
  if (d->activeControl && CanFocus(d->activeControl)) {
    d->activeControl->SetFocus();
  } else if (!focus || !focus->isEnabled()) {
    for (TControl* c : chain) {
      if (CanFocus(c)) {
        c->SetFocus();
        break;
      }
    }
  }
}

}  // namespace

TForm::TForm() : TControl(std::make_unique<FormImpl>(), nullptr) {
  FormImpl* d = D(this);
  d->form = this;
  static_cast<FormWindow*>(d->widget)->form = this;
  static_cast<FormWindow*>(d->widget)->impl = d;
  d->visible = false;
  d->tabOrder = -1;
  d->widget->setAttribute(Qt::WA_QuitOnClose, false);
  ApplyWindowFlags(d);
  tk::PaintBackground(d->client, d->color);
  SetFont(TFont{});
  Relayout(d);
}

TForm::~TForm() {
  FormImpl* d = D(this);
  // The form's components (menu, timers, dialogs) go while it is still a
  // form: the menu detaches itself from the form's bar.
  std::vector<TComponent*> components;
  components.swap(d->components);
  for (auto it = components.rbegin(); it != components.rend(); ++it) delete *it;
  static_cast<FormWindow*>(d->widget)->form = nullptr;
  static_cast<FormWindow*>(d->widget)->impl = nullptr;
  if (d->handle) tk::WindowRegistry::Get().Remove(d->handle);
  d->sink.reset();
  if (d->loop) d->loop->exit(0);
  tk::ToolkitState::Get().FormGone(this);
  d->form = nullptr;
}

const std::string& TForm::Caption() const { return D(this)->caption; }
void TForm::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  D(this)->widget->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetClientSize(int width, int height) {
  FormImpl* d = D(this);
  d->clientWidth = width;
  d->clientHeight = height;
  d->width = width;
  d->height = height;
  Relayout(d);
}
int TForm::ClientWidth() const { return D(this)->clientWidth; }
int TForm::ClientHeight() const { return D(this)->clientHeight; }

void TForm::SetDesignPosition(int left, int top) {
  D(this)->designLeft = left;
  D(this)->designTop = top;
  D(this)->left = left;
  D(this)->top = top;
}
void TForm::SetPosition(TPosition position) { D(this)->position = position; }

void TForm::SetBorderStyle(TFormBorderStyle style) {
  D(this)->border = style;
  ApplyWindowFlags(D(this));
  Relayout(D(this));
}
void TForm::SetBorderIcons(TBorderIcons icons) {
  D(this)->icons = icons;
  ApplyWindowFlags(D(this));
}
TBorderIcons TForm::BorderIcons() const { return D(this)->icons; }

TColor TForm::Color() const { return D(this)->color; }
void TForm::SetColor(TColor color) {
  D(this)->color = color;
  tk::PaintBackground(D(this)->client, color);
}

bool TForm::KeyPreview() const { return D(this)->keyPreview; }
void TForm::SetKeyPreview(bool on) { D(this)->keyPreview = on; }

bool TForm::Editing() const { return D(this)->editing; }
void TForm::SetEditing(bool on) { D(this)->editing = on; }

void TForm::SetMenu(TMainMenu* menu) { ShowMenu(D(this), menu); }
TMainMenu* TForm::Menu() const { return D(this)->menu; }

void TForm::SetActiveControl(TControl* control) {
  D(this)->activeControl = control;
  if (control && D(this)->widget->isVisible() && CanFocus(control)) control->SetFocus();
}

TControl* TForm::ActiveControl() const {
  QWidget* focus = D(this)->widget->focusWidget();
  TControl* c = focus ? tk::ControlOf(focus) : nullptr;
  return c == this ? nullptr : c;
}

void TForm::SetIcon(const std::string& path) {
  D(this)->widget->setWindowIcon(QIcon(QString::fromStdString(path)));
}

uint16_t TForm::Handle() {
  FormImpl* d = D(this);
  if (!d->handle) d->handle = tk::WindowRegistry::Get().Add(d->sink.get());
  return d->handle;
}

void TForm::SetMessageHandler(uint16_t msg, TMessageHandler handler) {
  D(this)->handlers[msg] = std::move(handler);
}

void TForm::Show() {
  FormImpl* d = D(this);
  if (d->widget->isVisible()) {
    d->widget->raise();
    d->widget->activateWindow();
    return;
  }
  PrepareShow(this, d);
  d->placePending = true;
  d->widget->show();
  FrameKnown(d);  // a platform that frames at once (offscreen) has it now
  d->visible = true;
  if (OnShow) OnShow(this);
  FormShown(this);
  d->widget->activateWindow();
}

void TForm::ShowOver() {
  FormImpl* d = D(this);
  if (d->modal) return;
  d->over = true;
  BecomeDialog(this, d);
  if (d->widget->isVisible()) {
    d->widget->raise();
    return;
  }
  d->widget->setAttribute(Qt::WA_ShowWithoutActivating);
  PrepareShow(this, d);
  d->placePending = true;
  d->widget->show();
  FrameKnown(d);
  d->visible = true;
  if (OnShow) OnShow(this);
}

bool TForm::ShownOver() const { return D(this)->over; }

void TForm::Hide() {
  FormImpl* d = D(this);
  d->widget->hide();
  d->visible = false;
  d->over = false;
  d->widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
  FormHidden(this);
}

int TForm::ShowModal() {
  FormImpl* d = D(this);
  if (d->modal) return mrCancel;
  tk::ToolkitState& state = tk::ToolkitState::Get();
  d->modal = true;
  d->modalResult = mrNone;
  ++d->modalRun;
  ++state.modalRuns;
  const bool editing = d->editing;
  if (editing) ++state.editingRuns;
  BecomeDialog(this, d);
  d->widget->setWindowModality(Qt::ApplicationModal);
  PrepareShow(this, d);
  d->placePending = true;
  d->widget->show();
  FrameKnown(d);  // a platform that frames at once (offscreen) has it now
  d->visible = true;
  d->widget->activateWindow();
  if (OnShow) OnShow(this);

  if (!state.whenModal.empty()) {
    auto action = std::move(state.whenModal.front());
    state.whenModal.pop_front();
    const unsigned run = d->modalRun;
    QTimer::singleShot(0, d->widget, [this, d, run, action = std::move(action)] {
      if (d->modal && d->modalRun == run) action(*this);
    });
  }

  QEventLoop loop;
  QEventLoop* outer = d->loop;
  d->loop = &loop;
  state.PushLoop(&loop);
  for (;;) {
    if (d->modalResult == mrNone && !state.terminated) loop.exec();
    if (state.terminated) {
      d->modalResult = mrCancel;
      break;
    }
    if (d->modalResult == mrNone) continue;
    // The run ends only if the close is allowed: OnCloseQuery may refuse,
    // OnClose may say caNone; either way the run goes on.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    TCloseAction action = canClose ? TCloseAction::caHide : TCloseAction::caNone;
    if (canClose && OnClose) OnClose(this, action);
    if (action == TCloseAction::caNone) {
      d->modalResult = mrNone;
      continue;
    }
    break;
  }
  state.PopLoop(&loop);
  d->loop = outer;
  d->widget->hide();
  d->visible = false;
  d->widget->setWindowModality(Qt::NonModal);
  d->modal = false;
  --state.modalRuns;
  if (editing) --state.editingRuns;
  return d->modalResult;
}

bool TForm::Modal() const { return D(this)->modal; }
int TForm::ModalResult() const { return D(this)->modalResult; }

void TForm::SetModalResult(int result) {
  FormImpl* d = D(this);
  d->modalResult = result;
  if (d->modal && result != mrNone && d->loop) d->loop->exit(0);
}

void TForm::Close() {
  FormImpl* d = D(this);
  if (d->modal) {
    SetModalResult(mrCancel);
    return;
  }
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (!canClose) return;
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  tk::ToolkitState& state = tk::ToolkitState::Get();
  if (state.mainForm == this) {
    state.Terminate();
    return;
  }
  if (action == TCloseAction::caMinimize) {
    d->widget->showMinimized();
  } else {
    // caFree hides too: forms live from start-up to the end of the run.
    Hide();
  }
}

void TForm::ShowNote(const std::string& text, int milliseconds) {
  QWidget* w = D(this)->widget;
  if (!w->isVisible()) return;
  const QString note = QString::fromStdString(text);
  // Centred on the form: the tip is placed by its corner.
  const QPoint half(QFontMetrics(QToolTip::font()).horizontalAdvance(note) / 2 + tk::Scale(4), 0);
  QToolTip::showText(w->mapToGlobal(w->rect().center()) - half, note, w, QRect(), milliseconds);
}

std::string TForm::NoteShown() const {
  if (!QToolTip::isVisible()) return "";
  return QToolTip::text().toStdString();
}

void TForm::DoCreate() {
  FormImpl* d = D(this);
  if (d->created) return;
  d->created = true;
  if (OnCreate) OnCreate(this);
}

void TForm::DoDestroy() {
  FormImpl* d = D(this);
  if (d->destroyed) return;
  d->destroyed = true;
  if (OnDestroy) OnDestroy(this);
}
