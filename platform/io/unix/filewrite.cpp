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

struct AtomicFile::State {
    QByteArray requested;
    QByteArray path;
    Durability durability = Durability::Now;
    bool exists = false;
    struct stat old {};
    QByteArray temporary;
    int fd = -1;
    bool placed = false;
};

AtomicFile::AtomicFile(const QByteArray& requested, Durability durability, Links links)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.requested = requested;
    s.durability = durability;
    if (requested.isEmpty())
        cannotCreate(requested);
    s.path = requested;
    struct stat link {};
    const bool isLink = ::lstat(s.path.constData(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink && links == Links::Follow) {
        // Replace what the link points at, not the link.
        char resolved[PATH_MAX];
        if (!::realpath(s.path.constData(), resolved))
            cannotCreate(requested);
        s.path = resolved;
    }

    // A link that is itself replaced counts as no file: rename() puts the new
    // file in its place and never follows it, so nothing it points at is
    // looked at or changed.
    s.exists = !(isLink && links == Links::Replace) && ::stat(s.path.constData(), &s.old) == 0;
    // A rename would put a regular file in the place of a FIFO or a device.
    // A file its owner can't write is read-only, whoever we are: root passes
    // access() for any file, and the rename would go through.
    if (s.exists && (!S_ISREG(s.old.st_mode) || !(s.old.st_mode & S_IWUSR) ||
                     ::access(s.path.constData(), W_OK) != 0))
        cannotCreate(requested);

    QByteArray temporary = temporaryStem(s.path) + QByteArray(randomLength, 'X');
    s.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (s.fd < 0)
        cannotCreate(requested);
    s.temporary = temporary;
}

AtomicFile::~AtomicFile() {
    if (state_->fd >= 0)
        ::close(state_->fd);
    if (!state_->placed && !state_->temporary.isEmpty())
        ::unlink(state_->temporary.constData());
}

void AtomicFile::write(QByteArrayView bytes) {
    if (state_->fd < 0 || !writeAll(state_->fd, bytes))
        streamWriteError();
}

void AtomicFile::commit() {
    State& s = *state_;
    if (s.fd < 0)
        streamWriteError();
    const mode_t mode =
        s.exists ? (s.old.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) : (0666 & ~currentUmask());
    if (s.exists && (s.old.st_uid != ::geteuid() || s.old.st_gid != ::getegid())) {
        // Root may keep both; an owner may keep a group it belongs to.
        if (::fchown(s.fd, s.old.st_uid, s.old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(s.fd, uid_t(-1), s.old.st_gid);
        }
    }
    // After fchown, which would clear the set-ID bits anyway.
    if (::fchmod(s.fd, mode) != 0)
        cannotCreate(s.requested);
    if (s.durability == Durability::Now && ::fsync(s.fd) != 0)
        streamWriteError();
    if (::close(std::exchange(s.fd, -1)) != 0)
        streamWriteError();
    if (::rename(s.temporary.constData(), s.path.constData()) != 0)
        cannotCreate(s.requested);
    s.placed = true;
    if (s.durability == Durability::Now)
        syncFolder(folderOf(s.path));
}

void writeFileAtomically(const QByteArray& requested, const std::function<QByteArray()>& content,
                         Durability durability, Links links) {
    AtomicFile file(requested, durability, links);
    file.write(content());
    file.commit();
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

bool writeAll(int fd, QByteArrayView bytes) {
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
