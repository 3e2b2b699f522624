// The platform window of a form, for app/'s own Qt windows (the help
// viewer) that a form owns.
#pragma once

class QWidget;
class TForm;

// The top-level window that shows `form`, or nullptr (also for nullptr).
// UI thread.
QWidget* FormWidget(TForm* form);
