#include "platform/io/filefill.h"

#include "platform/io/error.h"
#include "platform/io/unix/openregular.h"
#include "platform/io/unix/writeall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

// A file filled in place is seen under no other name and by no one who
// could not have written it anyway.
bool fillable(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_size == 0 && info.st_nlink == 1 &&
           info.st_uid == ::geteuid();
}

} // namespace

bool isEmptyRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && fillable(info);
}

void fillEmptyFile(const std::string& path, std::span<const char> bytes) {
    struct stat info {};
    const int fd = openRegular(path, O_WRONLY, FinalLink::Refuse, info);
    if (fd < 0)
        throw cannotCreateFile(path);
    if (!fillable(info)) {
        ::close(fd);
        throw cannotCreateFile(path);
    }
    const bool written = writeAll(fd, bytes);
    // A cut-short picture must not pass for a thumbnail. Emptied through the
    // descriptor: the name may meanwhile lead somewhere else.
    if (!written) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd, 0);
    }
    const bool closed = ::close(fd) == 0;
    if (!written || !closed)
        throw streamWriteError();
}

} // namespace zendrilo
