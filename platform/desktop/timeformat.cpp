#include "platform/desktop/timeformat.h"

namespace zendrilo {

namespace {

// The locale's own time format with quoted literals removed, so that only
// its pattern letters and separators remain.
QString unquoted(const QString& format) {
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            result.append(c);
    }
    return result;
}

} // namespace

QString longTimeFormat(const QLocale& locale) {
    // Built from the locale's parts, as the long time format is: the hour as
    // the locale writes it, the locale's separator, two-digit minutes and
    // seconds, and for a 12-hour locale its designator before or after.
    // Taking Qt's long format whole would bring a time zone along.
    const QString format = unquoted(locale.timeFormat(QLocale::LongFormat));
    const qsizetype designator = format.indexOf(QLatin1Char('A'), 0, Qt::CaseInsensitive);
    const bool twelveHour = designator >= 0;
    const QChar hourLetter = twelveHour ? QLatin1Char('h') : QLatin1Char('H');

    const qsizetype hour = format.indexOf(hourLetter, 0, Qt::CaseInsensitive);
    const bool leadingZero =
        hour >= 0 && hour + 1 < format.size() && format.at(hour + 1).toLower() == QLatin1Char('h');
    QString separator = QStringLiteral(":");
    if (hour >= 0) {
        const qsizetype after = hour + (leadingZero ? 2 : 1);
        const qsizetype minute = format.indexOf(QLatin1Char('m'), after);
        if (minute == after + 1 && !format.at(after).isLetterOrNumber())
            separator = format.at(after);
    }

    QString result = QString(leadingZero ? 2 : 1, hourLetter) + separator + QStringLiteral("mm") +
                     separator + QStringLiteral("ss");
    if (twelveHour)
        result =
            designator < hour ? QStringLiteral("AP ") + result : result + QStringLiteral(" AP");
    return result;
}

} // namespace zendrilo
