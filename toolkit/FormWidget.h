// The platform window of a form, for the program's own Qt windows that a
// form owns (the help viewer). Only layers that use Qt directly include this.
#pragma once

class QWidget;
class TForm;

// The top-level window that shows `form`, or nullptr (also for nullptr).
// UI thread.
QWidget* FormWidget(TForm* form);
