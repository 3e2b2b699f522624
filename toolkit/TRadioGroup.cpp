/*
 * Lays out radio buttons in a group box from a stored list of captions and a column count. A
 * change to either rebuilds the buttons through Arrange. Each button's id in the QButtonGroup is
 * its index in the list, and the selection is kept only there, so ItemIndex and SetItemIndex work
 * directly on those ids.
 */
#include "TRadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

#include "QtControlImpl.h"

namespace {
struct RadioGroupImpl : TControlImpl {
  RadioGroupImpl() : TControlImpl(new QGroupBox) {
    // Both objects are children of the group box, which deletes them with itself.
    group = new QButtonGroup(widget);
    layout = new QGridLayout(widget);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
  }
  std::string caption;
  std::vector<std::string> items;
  int columns = 1;
  QButtonGroup* group;
  QGridLayout* layout;
};
RadioGroupImpl* D(const TRadioGroup* r) { return static_cast<RadioGroupImpl*>(r->Impl()); }

// Items run down the columns, each column holding an equal share, spread
// over the group's height; the columns share its width equally.
void Arrange(RadioGroupImpl* d) {
  // Read before the buttons go, since the selection is lost with them; -1 when none is checked.
  const int checked = d->group->checkedId();
  for (QAbstractButton* b : d->group->buttons()) {
    d->group->removeButton(b);
    delete b;
  }
  const int count = static_cast<int>(d->items.size());
  const int columns = std::max(1, d->columns);
  // Rounded up so that the items fit in the columns: 5 items in 2 columns give 3 per column, and
  // item 4 lands in row 1 of column 1. The lower limit of 1 keeps the divisions below valid for an
  // empty list.
  const int perColumn = std::max(1, (count + columns - 1) / columns);
  for (int i = 0; i < count; ++i) {
    auto* button = new QRadioButton(QString::fromStdString(d->items[i]), d->widget);
    button->setFocusPolicy(Qt::StrongFocus);
    d->group->addButton(button, i);
    d->layout->addWidget(button, i % perColumn, i / perColumn);
  }
  for (int row = 0; row < perColumn; ++row) d->layout->setRowStretch(row, 1);
  // QGridLayout does not drop columns it once had, so those beyond the present count get stretch 0
  // and take no share of the width.
  for (int column = 0; column < d->layout->columnCount(); ++column)
    d->layout->setColumnStretch(column, column < columns ? 1 : 0);
  // The selection returns by index, not by caption; if the list is now too short for it, nothing
  // is selected.
  if (checked >= 0 && checked < count) d->group->button(checked)->setChecked(true);
}
}  // namespace

TRadioGroup::TRadioGroup(TControl* parent) : TControl(std::make_unique<RadioGroupImpl>(), parent) {
  Impl()->widget->setFocusPolicy(Qt::NoFocus);
}

const std::string& TRadioGroup::Caption() const { return D(this)->caption; }
void TRadioGroup::SetCaption(const std::string& caption) {
  D(this)->caption = caption;
  static_cast<QGroupBox*>(Impl()->widget)->setTitle(QString::fromStdString(caption));
}

const std::vector<std::string>& TRadioGroup::Items() const { return D(this)->items; }
void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  D(this)->items = items;
  Arrange(D(this));
}

void TRadioGroup::SetColumns(int columns) {
  D(this)->columns = columns;
  Arrange(D(this));
}

int TRadioGroup::ItemIndex() const { return D(this)->group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  RadioGroupImpl* d = D(this);
  // Any index outside the list, not only -1, falls through to clearing the selection.
  if (index >= 0 && index < static_cast<int>(d->items.size())) {
    d->group->button(index)->setChecked(true);
    return;
  }
  // -1: none selected; an exclusive group will not uncheck its last button.
  d->group->setExclusive(false);
  for (QAbstractButton* b : d->group->buttons()) b->setChecked(false);
  d->group->setExclusive(true);
}
