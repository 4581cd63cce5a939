/*
 * Joins the parts with bars; an empty filter gives "|description|pattern".
 */
#include "icons/filtertext.h"

namespace zendrilo {

QString withFilterEntry(const QString& filter, const QString& description, const QString& pattern) {
    return filter + QLatin1Char('|') + description + QLatin1Char('|') + pattern;
}

} // namespace zendrilo
