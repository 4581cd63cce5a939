#include "platform/io/filefill.h"

#include "platform/io/unix/writeall.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

bool emptyRegular(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0;
}

} // namespace

bool isEmptyRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && emptyRegular(info);
}

void fillEmptyFile(const std::string& path, std::span<const char> bytes) {
    // O_NONBLOCK: a FIFO put in its place must not hang the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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
        [[maybe_unused]] const int ignored = ::truncate(path.c_str(), 0);
        streamWriteError();
    }
}

} // namespace zendrilo
