/*
 * Turns a filter string into Qt name filters by splitting it at the bars and pairing each
 * description with its patterns.
 */
#include "QtFileFilter.h"

namespace tk {

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList result;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // "*.WAV" gives "*.WAV" and "*.wav"; the upper-case repeat is dropped.
      for (const QString& variant : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
        if (!variant.isEmpty() && !patterns.contains(variant)) patterns << variant;
    }
    if (patterns.isEmpty()) continue;
    result << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return result;
}

}  // namespace tk
