// Toolkit-private: what the window manager is told about a dialog beyond
// what Qt's window flags say.
#pragma once

class QWidget;

namespace tk {

// Makes the top-level `dialog` a dialog of `owner` for the window manager
// from its next showing on: transient for it (kept above it, minimised with
// it), and out of taskbars and pagers, where only the owner is listed. A
// null owner leaves the transient parent to Qt (a QDialog's parent widget).
// The hints are written when the native window exists and is not yet
// mapped, so nothing is made early and nothing changes under the manager.
void MakeDialogOf(QWidget* dialog, QWidget* owner);

// Shrinks the platform's own `dialog` (the file dialog), before its first
// showing, to what the screen of `owner` has room for with a frame like the
// owner's around it. Its own size stands where it fits: at twice the scale
// the file dialog would be taller than a 1280 x 800 screen.
void FitOnScreen(QWidget* dialog, const QWidget* owner);

}  // namespace tk
