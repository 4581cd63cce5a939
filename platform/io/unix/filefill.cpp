#include "platform/io/filefill.h"

#include "platform/io/error.h"
#include "platform/io/unix/writeall.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

[[noreturn]] void cannotCreate(const QByteArray& path) {
    throw PlatformError(QStringLiteral("Cannot create file %1")
                            .arg(QFileInfo(QFile::decodeName(path)).absoluteFilePath()));
}

bool emptyRegular(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0;
}

} // namespace

bool isEmptyRegularFile(const QByteArray& path) {
    struct stat info {};
    return !path.isEmpty() && ::lstat(path.constData(), &info) == 0 && emptyRegular(info);
}

void fillEmptyFile(const QByteArray& path, const QByteArray& bytes) {
    // O_NONBLOCK: a FIFO put in its place must not hang the open.
    const int fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        cannotCreate(path);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !emptyRegular(info)) {
        ::close(fd);
        cannotCreate(path);
    }
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        // A cut-short picture must not pass for a thumbnail.
        [[maybe_unused]] const int ignored = ::truncate(path.constData(), 0);
        throw PlatformError(QStringLiteral("Stream write error"));
    }
}

} // namespace zendrilo
