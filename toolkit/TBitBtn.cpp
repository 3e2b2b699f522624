#include "TBitBtn.h"

#include <QStyle>

#include "QtButtonImpl.h"

namespace {
BitBtnImpl* D(const TBitBtn* b) { return static_cast<BitBtnImpl*>(b->Impl()); }
QPushButton* W(const TBitBtn* b) { return static_cast<QPushButton*>(b->Impl()->widget); }
}  // namespace

TBitBtn::TBitBtn(TControl* parent) : TButton(std::make_unique<BitBtnImpl>(), parent) {}

TBitBtnKind TBitBtn::Kind() const { return D(this)->kind; }

void TBitBtn::SetKind(TBitBtnKind kind) {
  D(this)->kind = kind;
  QPushButton* w = W(this);
  QStyle* style = w->style();
  switch (kind) {
    case TBitBtnKind::bkOK:
      w->setIcon(style->standardIcon(QStyle::SP_DialogOkButton));
      SetCaption("OK");
      SetModalResult(mrOk);
      SetDefault(true);
      break;
    case TBitBtnKind::bkCancel:
      w->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
      SetCaption("Cancel");
      SetModalResult(mrCancel);
      SetCancel(true);
      break;
    case TBitBtnKind::bkCustom:
      w->setIcon(QIcon());
      break;
  }
}

// Qt's styles place glyph and caption together in the middle with their own
// gap; margin and spacing are kept for the layout's record.
void TBitBtn::SetMargin(int pixels) { D(this)->margin = pixels; }
void TBitBtn::SetSpacing(int pixels) { D(this)->spacing = pixels; }
