// Toolkit-private: the data of a push button, shared with the glyph button.
#pragma once

#include <QPushButton>
#include <string>

#include "Events.h"
#include "QtControlImpl.h"
#include "TBitBtn.h"

struct ButtonImpl : TControlImpl {
  ButtonImpl() : TControlImpl(new QPushButton) {}
  std::string caption;
  bool isDefault = false;
  bool isCancel = false;
  int modalResult = mrNone;
  // The progress bar along the bottom edge, made at the first progress
  // shown (a child of the button, which owns it); -1 while none shows.
  QWidget* progressBar = nullptr;
  double progress = -1.0;
};

struct BitBtnImpl : ButtonImpl {
  TBitBtnKind kind = TBitBtnKind::bkCustom;
  int margin = -1;
  int spacing = 4;
};
