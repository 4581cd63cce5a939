#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace zendrilo {

inline constexpr int systemInfoRowCount = 16;
// The rows the refresh step keeps rewriting.
inline constexpr int clockRow = 8;
inline constexpr int uptimeRow = 9;

// Text of a processor type; empty for a type the program does not know.
QString processorName(quint32 processorType);
// Name of a platform id; empty for an unknown one.
QString platformName(quint32 platformId);
// Colour planes shifted left by the bits per pixel, at most 24 of them, as a
// signed 32-bit number: 8 bits give 256, 32 bits the same as 24.
qint32 colourCount(int bitsPerPixel, int planes);

// The "Zeit" row: the time in the locale's long format, without a zone.
QString timeRowText(const QLocale& locale, const QDateTime& now);
QString uptimeText(quint64 milliseconds);

struct SystemInfoRow {
    QString label;
    QString value;
};

// All sixteen rows from the system's values now, times and dates in the
// locale's formats.
QList<SystemInfoRow> systemInfoRows(const QLocale& locale);

// The refresh step's two values now. Local time and the zone's name make
// the clock text costly, and it only changes once a second, so the text of
// the last second is kept.
class SystemInfoRefresh {
public:
    QString clock(const QLocale& locale);
    QString uptime() const;

private:
    qint64 second_ = 0;
    QLocale locale_;
    QString timeText_;
};

} // namespace zendrilo
