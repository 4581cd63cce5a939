#include "dialogs/systeminforows.h"

#include "platform/desktop/systeminfo.h"
#include "platform/desktop/timeformat.h"

#include <algorithm>

namespace zendrilo {

QString processorName(quint32 processorType) {
    switch (processorType) {
    case 386:
        return QStringLiteral("Intel 386");
    case 486:
        return QStringLiteral("Intel 486");
    case 586:
        return QStringLiteral("Intel Pentium");
    case 601:
        return QStringLiteral("PPC 601");
    case 603:
        return QStringLiteral("PPC 603");
    case 604:
        return QStringLiteral("PPC 604");
    case 620:
        return QStringLiteral("PPC 620");
    case 860:
        return QStringLiteral("Intel 860");
    case 2000:
        return QStringLiteral("MIPS R2000");
    case 3000:
        return QStringLiteral("MIPS R3000");
    case 4000:
        return QStringLiteral("MIPS R4000");
    case 21064:
        return QStringLiteral("ALPHA 21064");
    default:
        return QString();
    }
}

QString platformName(quint32 platformId) {
    switch (platformId) {
    case VER_PLATFORM_WIN32s:
        return QStringLiteral("Win32s unter Windows 3.x");
    case VER_PLATFORM_WIN32_WINDOWS:
        return QStringLiteral("Windows 95");
    case VER_PLATFORM_WIN32_NT:
        return QStringLiteral("Windows NT");
    case VER_PLATFORM_LINUX:
        return QStringLiteral("Linux");
    default:
        return QString();
    }
}

qint32 colourCount(int bitsPerPixel, int planes) {
    // A negative depth would be a broken driver; it counts as none.
    const int shift = std::clamp(bitsPerPixel, 0, 24);
    // Worked in 64 bits, then cut to 32 as the signed number is printed.
    return qint32(quint32(quint64(qint64(planes)) << shift));
}

QString timeRowText(const QLocale& locale, const QDateTime& now) {
    return locale.toString(now.time(), longTimeFormat(locale));
}

QString uptimeText(quint64 milliseconds) {
    return QString::number(milliseconds) + QStringLiteral(" ms");
}

namespace {
QString bytes(quint64 count) {
    return QString::number(count) + QStringLiteral(" Bytes");
}
} // namespace

QList<SystemInfoRow> systemInfoRows(const QLocale& locale) {
    const MemoryStatus memory = memoryStatus();
    const ProcessorInfo processor = processorInfo();
    const QDateTime now = localDateTime();
    const QSize screen = screenSize();
    const ScreenColours colours = screenColours();
    const VersionInfo version = versionInfo();
    return {
        {QStringLiteral("phys. Speicher"), bytes(memory.totalPhys)},
        {QStringLiteral("phys. Speicher frei"), bytes(memory.availPhys)},
        {QStringLiteral("Auslagerungsspeicher"), bytes(memory.totalPageFile)},
        {QStringLiteral("Auslagerungsspeicher frei"), bytes(memory.availPageFile)},
        {QStringLiteral("Windowsverzeichnis"), windowsDirectory()},
        {QStringLiteral("Systemverzeichnis"), systemDirectory()},
        {QStringLiteral("Prozessor(en)"), QString::number(processor.numberOfProcessors)},
        {QStringLiteral("Prozessor"), processorName(processor.processorType)},
        {QStringLiteral("Zeit"), timeRowText(locale, now)},
        // The millisecond count, as every tick after this one writes it.
        {QStringLiteral("Zeit seit Systemstart"), uptimeText(tickCount())},
        {QStringLiteral("Datum"), locale.toString(now.date(), QLocale::ShortFormat)},
        {QStringLiteral("Grafikauflösung"),
         QString::number(screen.width()) + QLatin1Char('x') + QString::number(screen.height())},
        {QStringLiteral("Farben"),
         QString::number(colourCount(colours.bitsPerPixel, colours.planes))},
        {QStringLiteral("Username"), userName()},
        {QStringLiteral("Computername"), computerName()},
        {QStringLiteral("Betriebssystem"), platformName(version.platformId) + QLatin1Char(' ') +
                                               QString::number(version.majorVersion) +
                                               QLatin1Char('.') +
                                               QString::number(version.minorVersion)},
    };
}

QString SystemInfoRefresh::clock(const QLocale& locale) {
    // Within one second of UTC the local time reads the same; zone changes
    // fall on whole seconds.
    const qint64 ms = systemTimeMs();
    const qint64 second = (ms >= 0 ? ms : ms - 999) / 1000;
    if (timeText_.isNull() || second != second_ || locale != locale_) {
        second_ = second;
        locale_ = locale;
        timeText_ = timeRowText(locale, localDateTime());
    }
    return timeText_;
}

QString SystemInfoRefresh::uptime() const {
    return uptimeText(tickCount());
}

} // namespace zendrilo
