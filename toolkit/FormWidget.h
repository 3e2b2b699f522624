// The platform window of a form, for the program's own Qt windows that a
// form owns (the help viewer). Only layers that use Qt directly include this.
#pragma once

class QWidget;
class TForm;

// The top-level window that shows `form`, or nullptr (also for nullptr).
// UI thread.
QWidget* FormWidget(TForm* form);

// Keys pressed in `window`, one of the program's own Qt windows, first go to
// `form`'s key preview handler as keys pressed in the form itself do (a key
// the handler sets to 0 goes no further); never while a modal run is under
// way, as a modal dialog blocks the form. Lasts while both live; nullptr
// ends it. UI thread.
void ShareFormKeys(QWidget* window, TForm* form);

namespace tk {
// The form whose window holds `widget` (or the control whose pop-up holds
// it), or null. UI thread.
TForm* FormOf(const QWidget* widget);
// The form that `window` shares its keys with, or null. UI thread.
TForm* KeySharingForm(const QWidget* window);
}  // namespace tk
