#include "platform/io/filebytes.h"

#include "platform/io/unix/openregular.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zendrilo {

bool noSuchFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::optional<std::uint64_t> regularFileSize(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::uint64_t(info.st_size);
}

std::optional<OpenedFile> OpenedFile::open(const std::string& path, std::string* reason) {
    auto fail = [reason](const std::string& why) -> std::optional<OpenedFile> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    struct stat info {};
    const int fd = openRegular(path, O_RDONLY, FinalLink::Follow, info);
    if (fd < 0)
        return fail(errno == EINVAL ? "Not a regular file" : std::strerror(errno));
    return OpenedFile(fd, std::uint64_t(info.st_size));
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        cutShort_ = other.cutShort_;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool OpenedFile::read(std::uint64_t offset, std::uint64_t length, char* out) const {
    // Subtracting after the offset check can't wrap, as offset + length could. With size 10,
    // offset 8 and length 5, 5 > 2 refuses the range.
    if (offset > size_ || length > size_ - offset)
        return false;
    while (length > 0) {
        // pread may return less than asked, so the loop advances by what it got; after a failure
        // out may be partly filled.
        const ssize_t got = ::pread(fd_, out, size_t(length), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            cutShort_ = true; // cut short under us
            return false;
        }
        if (got < 0)
            return false;
        out += got;
        offset += std::uint64_t(got);
        length -= std::uint64_t(got);
    }
    return true;
}

} // namespace zendrilo
