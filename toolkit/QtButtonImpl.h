// Toolkit-private: the data of a push button, shared with the glyph button.
#pragma once

#include <QPushButton>
#include <string>

#include "Events.h"
#include "QtControlImpl.h"
#include "TBitBtnKind.h"

// A push button that can show how far its task has got: a fill behind the
// caption from the left, in a light highlight colour, and a short text (the
// time left) at the right in a smaller font; the caption then stands at the
// left. While no progress shows it is drawn exactly as a plain QPushButton.
class ProgressButton : public QPushButton {
 public:
  double progress = -1.0;
  QString progressText;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

struct ButtonImpl : TControlImpl {
  ButtonImpl() : TControlImpl(new ProgressButton) {}
  std::string caption;
  bool isDefault = false;
  bool isCancel = false;
  int modalResult = mrNone;
};

struct BitBtnImpl : ButtonImpl {
  TBitBtnKind kind = TBitBtnKind::bkCustom;
  int margin = -1;
  int spacing = 4;
};
