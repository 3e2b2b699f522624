// Entry points for commands from outside the window (the keys and remote
// control): each does what its key or click does, refusals included.
#include "TJingler.h"

// The keys click from code: the handlers run whether or not the button is
// enabled.
void TJingler::PressSlotKey(int i) { PlayButton(i)->Click(); }

void TJingler::PressQuietKey() { QuBtn->Click(); }

bool TJingler::ClickLoopBoxTo(int i, bool checked) {
  if (!LoopBox(i)->Enabled()) return false;
  SetSlotLoop(i, checked);
  return true;
}
