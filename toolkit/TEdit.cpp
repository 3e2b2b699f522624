#include "TEdit.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "QtControlImpl.h"
#include "QtTypingLimit.h"

namespace {

class EditWidget : public QLineEdit {
 public:
  bool autoSelect = true;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    const int caret = cursorPosition();
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason) return;  // the click places the caret
    // Focus arriving any other way selects the whole text with auto-select,
    // and leaves the caret where it was without (Qt itself selects on Tab).
    if (autoSelect) {
      selectAll();
    } else {
      deselect();
      setCursorPosition(caret);
    }
  }
};

struct EditImpl : TControlImpl {
  EditImpl() : TControlImpl(new EditWidget) {}
  std::string text;
  int maxLength = 0;
  QtTypingLimit* limit = nullptr;
  bool autoSize = true;
  int typedChanges = 0;      // OnChange runs for typed changes under way
  bool settingText = false;  // SetText is changing the text
};
EditImpl* D(const TEdit* e) { return static_cast<EditImpl*>(e->Impl()); }
EditWidget* W(const TEdit* e) { return static_cast<EditWidget*>(e->Impl()->widget); }

}  // namespace

TEdit::TEdit(TControl* parent) : TControl(std::make_unique<EditImpl>(), parent) {
  EditWidget* w = W(this);
  w->setFocusPolicy(Qt::StrongFocus);
  D(this)->limit = new QtTypingLimit(w, 0);
  w->setValidator(D(this)->limit);
  // Every change, typed or from code, runs OnChange; a handler that sets
  // the text again makes a nested change and a nested run. A change is
  // typed unless SetText is making it.
  QObject::connect(w, &QLineEdit::textChanged, w, [this](const QString& text) {
    EditImpl* d = D(this);
    d->text = text.toStdString();
    const bool typed = !d->settingText;
    d->typedChanges += typed;
    if (OnChange) OnChange(this);
    d->typedChanges -= typed;
  });
}

const std::string& TEdit::Text() const { return D(this)->text; }

void TEdit::SetText(const std::string& text) {
  EditImpl* d = D(this);
  if (text == d->text) return;
  // A text set by the program leaves the caret at its start, as the
  // platform's edit controls do, so typing goes in front of it (into a
  // blank mark, say). A handler that rewrites a typed change (cutting it
  // back to a length) keeps the caret where the typing is.
  EditWidget* w = W(this);
  const int caret = d->typedChanges > 0 ? w->cursorPosition() : 0;
  d->settingText = true;
  w->setText(QString::fromStdString(text));
  d->settingText = false;
  w->setCursorPosition(std::min(caret, static_cast<int>(w->text().size())));
}

bool TEdit::ReadOnly() const { return W(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool on) { W(this)->setReadOnly(on); }

int TEdit::MaxLength() const { return D(this)->maxLength; }
void TEdit::SetMaxLength(int length) {
  D(this)->maxLength = length;
  D(this)->limit->SetLimit(length);
}

void TEdit::SetAutoSelect(bool on) { W(this)->autoSelect = on; }
void TEdit::SetAutoSize(bool on) { D(this)->autoSize = on; }
