#include "platform/io/unix/openregular.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zendrilo {

namespace {

int failWith(int error, int fd = -1) {
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

} // namespace

int openRegular(const std::string& path, int flags, FinalLink link, struct stat& info) {
    if (path.empty())
        return failWith(ENOENT);
    // An O_PATH handle opens nothing, so the type can be checked first.
    const int handle =
        ::open(path.c_str(), O_PATH | O_CLOEXEC | (link == FinalLink::Refuse ? O_NOFOLLOW : 0));
    if (handle < 0)
        return -1;
    struct stat checked {};
    if (::fstat(handle, &checked) != 0)
        return failWith(errno, handle);
    if (!S_ISREG(checked.st_mode))
        return failWith(S_ISDIR(checked.st_mode) ? EISDIR : EINVAL, handle);
    // O_NONBLOCK, O_NOCTTY: should the name be swapped for a FIFO or a
    // terminal where /proc is missing, the open must neither wait nor make
    // it ours; the check below refuses it.
    const int reopen = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(("/proc/self/fd/" + std::to_string(handle)).c_str(), reopen);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), reopen | (link == FinalLink::Refuse ? O_NOFOLLOW : 0));
    const int error = errno;
    ::close(handle);
    if (fd < 0)
        return failWith(error);
    if (::fstat(fd, &info) != 0)
        return failWith(errno, fd);
    if (!S_ISREG(info.st_mode) || info.st_dev != checked.st_dev || info.st_ino != checked.st_ino)
        return failWith(EINVAL, fd);
    // Regular files ignore O_NONBLOCK today; reads and writes must block.
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace zendrilo
