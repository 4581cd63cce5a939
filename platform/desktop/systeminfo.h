#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace zendrilo {

// Facts about the computer, its screen, the user and the operating system,
// as the system-information window shows them. Sizes and the time since
// start are 64-bit: today's machines exceed 4 GiB and 49.7 days.

struct MemoryStatus {
    quint64 totalPhys = 0;
    quint64 availPhys = 0;
    quint64 totalPageFile = 0;
    quint64 availPageFile = 0;
};

// The processor types the program names; every other value is unnamed.
enum ProcessorType : quint32 {
    PROCESSOR_INTEL_386 = 386,
    PROCESSOR_INTEL_486 = 486,
    PROCESSOR_INTEL_PENTIUM = 586,
};

struct ProcessorInfo {
    quint32 numberOfProcessors = 0;
    quint32 processorType = 0;
};

// Ids 0 to 2 are the Windows families; Linux has an id clear of all of
// them, so no Windows build could ever be mistaken for it.
enum PlatformId : quint32 {
    VER_PLATFORM_WIN32s = 0,
    VER_PLATFORM_WIN32_WINDOWS = 1,
    VER_PLATFORM_WIN32_NT = 2,
    VER_PLATFORM_LINUX = 0x100,
};

struct VersionInfo {
    quint32 majorVersion = 0;
    quint32 minorVersion = 0;
    quint32 platformId = 0;
};

struct ScreenColours {
    int bitsPerPixel = 0;
    int planes = 0;
};

// Physical memory and the page file (on Linux: swap), in bytes.
MemoryStatus memoryStatus();
// The root of the operating system's installation.
QString windowsDirectory();
// The folder of the system's own libraries.
QString systemDirectory();
// The processors online and their type.
ProcessorInfo processorInfo();
// Local date and time now.
QDateTime localDateTime();
// The same moment as milliseconds since 1970 in UTC: far cheaper, as no time
// zone is looked up.
qint64 systemTimeMs();
// Milliseconds since the system started, suspended time included.
quint64 tickCount();
// The primary screen in device pixels, and its colour format.
QSize screenSize();
ScreenColours screenColours();
// The name the user logged in with, and this computer's host name.
QString userName();
QString computerName();
VersionInfo versionInfo();

// Every value at once, as a test double gives them.
struct SystemValues {
    MemoryStatus memory;
    QString windowsDirectory;
    QString systemDirectory;
    ProcessorInfo processor;
    QDateTime localDateTime;
    quint64 tickCount = 0;
    QSize screenSize;
    ScreenColours screenColours;
    QString userName;
    QString computerName;
    VersionInfo version;
};

// Tests give their own values; every query above then reads its field of
// the handler's answer. An empty function restores the real system.
using SystemInfoDouble = std::function<SystemValues()>;
void setSystemInfoDouble(SystemInfoDouble handler);

} // namespace zendrilo
