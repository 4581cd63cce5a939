#include "platform/desktop/systeminfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <optional>
#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace zendrilo {

namespace {

SystemInfoDouble& handlerSlot() {
    static SystemInfoDouble handler;
    return handler;
}

// The field "Name:   1234 kB" of /proc/meminfo in bytes, or nothing.
std::optional<quint64> meminfoField(const QByteArray& text, const char* name) {
    const QByteArray key = QByteArray(name) + ':';
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(at, end - at);
        at = end + 1;
        if (!line.startsWith(key))
            continue;
        const QList<QByteArray> parts = line.mid(key.size()).simplified().split(' ');
        bool ok = false;
        const quint64 value = parts.value(0).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        // Every size in the file is in kibibytes, marked "kB".
        return parts.value(1) == "kB" ? value * 1024 : value;
    }
    return std::nullopt;
}

utsname systemName() {
    utsname name{};
    if (uname(&name) != 0)
        return utsname{};
    return name;
}

} // namespace

void setSystemInfoDouble(SystemInfoDouble handler) {
    handlerSlot() = std::move(handler);
}

// The page file rows show swap: space on disk that backs memory, which is
// what a page file is. The commit limit was the other candidate, but under
// Linux's default overcommit it is no limit at all and its "free" part goes
// negative.
MemoryStatus memoryStatus() {
    if (const auto& handler = handlerSlot())
        return handler().memory;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    MemoryStatus status;
    status.totalPhys = meminfoField(text, "MemTotal").value_or(0);
    // Kernels before 3.14 have no estimate of available memory.
    status.availPhys =
        meminfoField(text, "MemAvailable").value_or(meminfoField(text, "MemFree").value_or(0));
    status.totalPageFile = meminfoField(text, "SwapTotal").value_or(0);
    status.availPageFile = meminfoField(text, "SwapFree").value_or(0);
    return status;
}

// The whole installation hangs from the root, as Windows hangs from its
// Windows directory.
QString windowsDirectory() {
    if (const auto& handler = handlerSlot())
        return handler().windowsDirectory;
    return QStringLiteral("/");
}

// Where the C library this program runs on was loaded from: the folder of
// the system's libraries, whichever multiarch or merged layout the
// distribution uses.
QString systemDirectory() {
    if (const auto& handler = handlerSlot())
        return handler().systemDirectory;
    // A function no sanitizer or preloaded library stands in for, so the
    // address really lies in the C library.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &info) == 0 || !info.dli_fname)
        return {};
    char* resolved = realpath(info.dli_fname, nullptr);
    QString path = QFile::decodeName(resolved ? resolved : info.dli_fname);
    free(resolved);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QString();
}

// A 32-bit program on a 64-bit x86 system is told "Pentium"; this one tells
// every x86 the same. Other architectures have no entry in the table.
ProcessorInfo processorInfo() {
    if (const auto& handler = handlerSlot())
        return handler().processor;
    ProcessorInfo info;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // Should the count fail, one processor is certainly running this.
    info.numberOfProcessors = online > 0 ? quint32(online) : 1;
    const QByteArray machine(systemName().machine);
    static const char* const x86[] = {"i386", "i486", "i586", "i686", "x86_64"};
    for (const char* name : x86)
        if (machine == name)
            info.processorType = PROCESSOR_INTEL_PENTIUM;
    return info;
}

QDateTime localDateTime() {
    if (const auto& handler = handlerSlot())
        return handler().localDateTime;
    return QDateTime::currentDateTime();
}

qint64 systemTimeMs() {
    if (const auto& handler = handlerSlot())
        return handler().localDateTime.toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

// The boot clock keeps counting through suspend, as the Windows tick count
// does; the monotonic clock would not.
quint64 tickCount() {
    if (const auto& handler = handlerSlot())
        return handler().tickCount;
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000;
}

// Device pixels, so a scaled desktop shows the screen's real resolution.
QSize screenSize() {
    if (const auto& handler = handlerSlot())
        return handler().screenSize;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize logical = screen->size();
    const qreal ratio = screen->devicePixelRatio();
    return QSize(int(std::lround(logical.width() * ratio)),
                 int(std::lround(logical.height() * ratio)));
}

// Screens have been one plane of packed pixels for decades.
ScreenColours screenColours() {
    if (const auto& handler = handlerSlot())
        return handler().screenColours;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {screen ? screen->depth() : 0, 1};
}

// The account this program runs as, not whatever terminal it came from.
QString userName() {
    if (const auto& handler = handlerSlot())
        return handler().userName;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QFile::decodeName(found->pw_name);
}

QString computerName() {
    if (const auto& handler = handlerSlot())
        return handler().computerName;
    return QFile::decodeName(systemName().nodename);
}

// "6.1.0-18-amd64" gives 6 and 1.
VersionInfo versionInfo() {
    if (const auto& handler = handlerSlot())
        return handler().version;
    VersionInfo info;
    info.platformId = VER_PLATFORM_LINUX;
    const QList<QByteArray> parts = QByteArray(systemName().release).split('.');
    const auto leadingNumber = [](const QByteArray& part) {
        qsizetype digits = 0;
        while (digits < part.size() && digits < 9 && std::isdigit(uchar(part.at(digits))))
            ++digits;
        return part.left(digits).toUInt();
    };
    info.majorVersion = leadingNumber(parts.value(0));
    info.minorVersion = leadingNumber(parts.value(1));
    return info;
}

} // namespace zendrilo
