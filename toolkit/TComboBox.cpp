/*
 * Keeps an editable drop-down's text and list twice: as strings that the getters return by
 * reference, and in the Qt widget that shows them. Typing or picking an item updates the stored
 * text first and then runs OnChange, so a handler reads the new value. The setters store first and
 * then write to the widget without running OnChange.
 */
#include "TComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "QtControlImpl.h"
#include "QtTypingLimit.h"

namespace {
struct ComboBoxImpl : TControlImpl {
  ComboBoxImpl() : TControlImpl(new QComboBox) {}
  std::string text;
  std::vector<std::string> items;
  int maxLength = 0;
  // Owned by the line edit, its QObject parent.
  QtTypingLimit* limit = nullptr;
  int itemHeight = 0;
};
ComboBoxImpl* D(const TComboBox* c) { return static_cast<ComboBoxImpl*>(c->Impl()); }
QComboBox* W(const TComboBox* c) { return static_cast<QComboBox*>(c->Impl()->widget); }

// Puts `text` in the edit line without any signal: code setting the text
// never runs OnChange.
void PutText(QComboBox* w, const QString& text) {
  const QSignalBlocker blockCombo(w);
  const QSignalBlocker blockEdit(w->lineEdit());
  w->setEditText(text);
}
}  // namespace

TComboBox::TComboBox(TControl* parent) : TControl(std::make_unique<ComboBoxImpl>(), parent) {
  QComboBox* w = W(this);
  // Must come first: a combo box has no line edit until it is editable.
  w->setEditable(true);
  w->setInsertPolicy(QComboBox::NoInsert);
  w->setCompleter(nullptr);  // no completion: typing puts in exactly what is typed
  w->setFocusPolicy(Qt::StrongFocus);
  D(this)->limit = new QtTypingLimit(w->lineEdit(), 0);
  w->setValidator(D(this)->limit);
  QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, [this](const QString& text) {
    D(this)->text = text.toStdString();
    if (OnChange) OnChange(this);
  });
  // Emitted for a user's pick only, even of the item already current. The line edit's textEdited
  // stays silent here, so the stored text is updated by hand.
  QObject::connect(w, &QComboBox::activated, w, [this](int index) {
    QComboBox* combo = W(this);
    const QString text = combo->itemText(index);
    PutText(combo, text);
    D(this)->text = text.toStdString();
    if (OnChange) OnChange(this);
  });
}

const std::string& TComboBox::Text() const { return D(this)->text; }

void TComboBox::SetText(const std::string& text) {
  D(this)->text = text;
  PutText(W(this), QString::fromStdString(text));
}

const std::vector<std::string>& TComboBox::Items() const { return D(this)->items; }

void TComboBox::SetItems(const std::vector<std::string>& items) {
  D(this)->items = items;
  QComboBox* w = W(this);
  const QSignalBlocker block(w);
  w->clear();
  for (const std::string& item : items) w->addItem(QString::fromStdString(item));
  // Filling the list must not change the text shown.
  PutText(w, QString::fromStdString(D(this)->text));
}

int TComboBox::MaxLength() const { return D(this)->maxLength; }
void TComboBox::SetMaxLength(int length) {
  D(this)->maxLength = length;
  // Zero or less means no limit; the count is in UTF-16 units, not bytes.
  D(this)->limit->SetLimit(length);
}

void TComboBox::SetItemHeight(int pixels) {
  D(this)->itemHeight = pixels;
  W(this)->view()->setStyleSheet(
      QStringLiteral("QAbstractItemView::item { min-height: %1px; }").arg(tk::Scale(pixels)));
}
