#pragma once

#include <QLocale>
#include <QString>

namespace zendrilo {

// The locale's long time format without its time zone: the hour as the
// locale writes it, two-digit minutes and seconds, the locale's separator
// and, for a 12-hour locale, its designator where it puts it.
QString longTimeFormat(const QLocale& locale);

} // namespace zendrilo
