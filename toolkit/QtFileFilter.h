// Toolkit-private: open-dialog filters in Qt's form.
#pragma once

#include <QStringList>
#include <string>

namespace tk {

// "Description|pattern[;pattern]|..." as Qt's name filters,
// "Description (pattern ...)", each pattern also in lower and upper case so
// that "*.WAV" finds "take1.wav" whatever the dialog's case rules.
QStringList QtNameFilters(const std::string& filter);

}  // namespace tk
