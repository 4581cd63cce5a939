/*
 * Formats the passed time by locale; the suffix stays German in every locale.
 */
#include "app/clock.h"

namespace zendrilo {

QString clockText(const QLocale& locale, QTime time) {
    return locale.toString(time, longTimeFormat(locale)) + QStringLiteral(" Uhr");
}

} // namespace zendrilo
