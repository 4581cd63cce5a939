#include "platform/io/filewrite.h"

#include "platform/io/error.h"
#include "platform/io/unix/writeall.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

[[noreturn]] void cannotCreate(const QByteArray& path) {
    throw PlatformError(QStringLiteral("Cannot create file %1")
                            .arg(QFileInfo(QFile::decodeName(path)).absoluteFilePath()));
}

[[noreturn]] void streamWriteError() {
    throw PlatformError(QStringLiteral("Stream write error"));
}

mode_t currentUmask() {
    // There is no call that only reads it.
    static const mode_t mask = [] {
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    if (slash == 0)
        return "/";
    return path.left(slash);
}

bool syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Removes the temporary file unless it was renamed into place.
struct Temporary {
    QByteArray path;
    int fd = -1;
    bool placed = false;
    ~Temporary() {
        if (fd >= 0)
            ::close(fd);
        if (!placed && !path.isEmpty())
            ::unlink(path.constData());
    }
};

// The temporary file's name without its random part: "." + the target's name
// + ".", the name cut so that the whole stays far below the 255 bytes a name
// may have.
QByteArray temporaryStem(const QByteArray& path) {
    constexpr qsizetype maxNameBytes = 128;
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1).left(maxNameBytes);
    return (slash < 0 ? QByteArray() : path.left(slash + 1)) + "." + name + ".";
}

constexpr int randomLength = 6; // mkostemp's XXXXXX

} // namespace

void writeFileAtomically(const QByteArray& requested, const std::function<QByteArray()>& content,
                         Durability durability, Links links) {
    if (requested.isEmpty())
        cannotCreate(requested);
    QByteArray path = requested;
    struct stat link {};
    const bool isLink = ::lstat(path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink && links == Links::Follow) {
        // Replace what the link points at, not the link.
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved))
            cannotCreate(requested);
        path = resolved;
    }

    // A link that is itself replaced counts as no file: rename() puts the new
    // file in its place and never follows it, so nothing it points at is
    // looked at or changed.
    struct stat old {};
    const bool exists = !(isLink && links == Links::Replace) && ::stat(path.constData(), &old) == 0;
    // A rename would put a regular file in the place of a FIFO or a device.
    // A file its owner can't write is read-only, whoever we are: root passes
    // access() for any file, and the rename would go through.
    if (exists && (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR) ||
                   ::access(path.constData(), W_OK) != 0))
        cannotCreate(requested);

    const QByteArray folder = folderOf(path);
    Temporary temporary;
    temporary.path = temporaryStem(path) + QByteArray(randomLength, 'X');
    temporary.fd = ::mkostemp(temporary.path.data(), O_CLOEXEC);
    if (temporary.fd < 0) {
        temporary.path.clear();
        cannotCreate(requested);
    }

    const QByteArray bytes = content();
    if (!writeAll(temporary.fd, bytes))
        streamWriteError();

    const mode_t mode =
        exists ? (old.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) : (0666 & ~currentUmask());
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Root may keep both; an owner may keep a group it belongs to.
        if (::fchown(temporary.fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(temporary.fd, uid_t(-1), old.st_gid);
        }
    }
    // After fchown, which would clear the set-ID bits anyway.
    if (::fchmod(temporary.fd, mode) != 0)
        cannotCreate(requested);
    if (durability == Durability::Now && ::fsync(temporary.fd) != 0)
        streamWriteError();
    const int fd = std::exchange(temporary.fd, -1);
    if (::close(fd) != 0)
        streamWriteError();
    if (::rename(temporary.path.constData(), path.constData()) != 0)
        cannotCreate(requested);
    temporary.placed = true;
    if (durability == Durability::Now)
        syncFolder(folder);
}

void writeFileAtomically(const QString& path, const std::function<QByteArray()>& content) {
    writeFileAtomically(QFile::encodeName(path), content, Durability::Now);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    writeFileAtomically(path, [&bytes] { return bytes; });
}

void removeStaleTemporaries(const QByteArray& path) {
    const QByteArray stem = temporaryStem(path);
    const QByteArray prefix = stem.mid(stem.lastIndexOf('/') + 1);
    DIR* dir = ::opendir(folderOf(path).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + randomLength || !name.startsWith(prefix))
            continue;
        const QByteArray random = name.mid(prefix.size());
        if (!std::all_of(random.begin(), random.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        // Only regular files of our own, never through a link.
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), name.constData(), 0);
    }
    ::closedir(dir);
}

bool makeFolders(const QByteArray& path) {
    if (path.isEmpty())
        return false;
    struct stat info {};
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const QByteArray parent = folderOf(path);
    if (parent != path && parent != "." && parent != "/" && !makeFolders(parent))
        return false;
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST;
}

bool syncFileSystem(const QByteArray& folder) {
    const int fd =
        ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, at, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        left -= done;
    }
    return true;
}

} // namespace zendrilo
