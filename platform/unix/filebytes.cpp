#include "platform/filebytes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

std::optional<FileStamp> stampOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode))
        return {};
    return FileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

std::optional<FileStamp> regularFileStamp(const QString& path) {
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOf(info);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, FileStamp& stamp) {
    if (path.isEmpty())
        return {};
    // O_NONBLOCK: should the path have turned into a FIFO since it was
    // checked, opening it must not wait for a writer. fstat then refuses it.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info;
    std::optional<FileStamp> opened;
    if (::fstat(fd, &info) == 0)
        opened = stampOf(info);
    if (!opened || opened->size > maxBytes) {
        ::close(fd);
        return {};
    }
    QByteArray bytes(qsizetype(opened->size), Qt::Uninitialized);
    qsizetype done = 0;
    bool failed = false;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break; // at 0 the file was cut short under us: what was read is the file now
        done += got;
    }
    ::close(fd);
    if (failed)
        return {};
    bytes.truncate(done);
    stamp = *opened;
    return bytes;
}

} // namespace zendrilo
