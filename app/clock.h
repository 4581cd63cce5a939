#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace zendrilo {

// The locale's long time format without its time zone: the clock shows the
// hour as the locale writes it, two-digit minutes and seconds, the locale's
// separator and, for a 12-hour locale, its designator where it puts it.
QString longTimeFormat(const QLocale& locale);

// The clock's text: the time in that format followed by " Uhr".
QString clockText(const QLocale& locale, QTime time);

} // namespace zendrilo
