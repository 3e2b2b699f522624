// A button with a glyph. The OK and Cancel kinds bring their standard glyph,
// caption, modal result and Default/Cancel role.
#pragma once

#include "TBitBtnKind.h"
#include "TButton.h"

class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TControl* parent);

  TBitBtnKind Kind() const;
  void SetKind(TBitBtnKind kind);  // sets glyph, caption, ModalResult, Default/Cancel
  void SetMargin(int pixels);      // glyph distance from the left edge, -1 = centred
  void SetSpacing(int pixels);     // between glyph and caption
};
