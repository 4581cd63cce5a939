#include "platform/io/atomicwrite.h"

#include "platform/io/error.h"
#include "platform/io/unix/writeall.h"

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

mode_t currentUmask() {
    // There is no call that only reads it.
    static const mode_t mask = [] {
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The temporary file's name without its random part: "." + the target's name
// + ".", the name cut so that the whole stays far below the 255 bytes a name
// may have.
std::string temporaryStem(const std::string& path) {
    constexpr size_t maxNameBytes = 128;
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + "." + path.substr(nameStart, maxNameBytes) + ".";
}

constexpr int randomLength = 6; // mkostemp's XXXXXX

} // namespace

struct AtomicFile::State {
    std::string requested;
    std::string path;
    Durability durability = Durability::Now;
    bool exists = false;
    struct stat old {};
    std::string temporary;
    int fd = -1;
    bool placed = false;
};

AtomicFile::AtomicFile(const std::string& requested, Durability durability, Links links)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.requested = requested;
    s.durability = durability;
    if (requested.empty())
        throw cannotCreateFile(requested);
    s.path = requested;
    struct stat link {};
    const bool present = ::lstat(s.path.c_str(), &link) == 0;
    const bool isLink = present && S_ISLNK(link.st_mode);
    if (isLink && links == Links::Follow) {
        // Replace what the link points at, not the link.
        char resolved[PATH_MAX];
        if (!::realpath(s.path.c_str(), resolved))
            throw cannotCreateFile(requested);
        s.path = resolved;
    }

    // A link that is itself replaced counts as no file: rename() puts the new
    // file in its place and never follows it, so nothing it points at is
    // looked at or changed. Anything else was seen as it is already.
    if (present && !isLink)
        s.old = link;
    s.exists =
        present && (!isLink || (links == Links::Follow && ::stat(s.path.c_str(), &s.old) == 0));
    // A rename would put a regular file in the place of a FIFO or a device.
    // A file its owner can't write is read-only, whoever we are: root passes
    // access() for any file, and the rename would go through.
    if (s.exists && (!S_ISREG(s.old.st_mode) || !(s.old.st_mode & S_IWUSR) ||
                     ::access(s.path.c_str(), W_OK) != 0))
        throw cannotCreateFile(requested);

    std::string temporary = temporaryStem(s.path) + std::string(randomLength, 'X');
    s.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (s.fd < 0)
        throw cannotCreateFile(requested);
    s.temporary = temporary;
}

AtomicFile::~AtomicFile() {
    if (state_->fd >= 0)
        ::close(state_->fd);
    if (!state_->placed && !state_->temporary.empty())
        ::unlink(state_->temporary.c_str());
}

void AtomicFile::write(std::span<const char> bytes) {
    if (state_->fd < 0 || !writeAll(state_->fd, bytes))
        throw streamWriteError();
}

void AtomicFile::commit() {
    State& s = *state_;
    if (s.fd < 0)
        throw streamWriteError();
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
        throw cannotCreateFile(s.requested);
    if (s.durability == Durability::Now && ::fsync(s.fd) != 0)
        throw streamWriteError();
    if (::close(std::exchange(s.fd, -1)) != 0)
        throw streamWriteError();
    if (::rename(s.temporary.c_str(), s.path.c_str()) != 0)
        throw cannotCreateFile(s.requested);
    s.placed = true;
    if (s.durability == Durability::Now)
        syncFolder(folderOf(s.path));
}

void removeStaleTemporaries(const std::string& path) {
    const std::string stem = temporaryStem(path);
    const std::string prefix = stem.substr(stem.rfind('/') + 1);
    DIR* dir = ::opendir(folderOf(path).c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name.size() != prefix.size() + randomLength || !name.starts_with(prefix))
            continue;
        const std::string random = name.substr(prefix.size());
        if (!std::all_of(random.begin(), random.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        // Only regular files of our own, never through a link.
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

bool makeFolders(const std::string& path) {
    if (path.empty())
        return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = folderOf(path);
    if (parent != path && parent != "." && parent != "/" && !makeFolders(parent))
        return false;
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool syncFileSystem(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool writeAll(int fd, std::span<const char> bytes) {
    const char* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, at, size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        at += done;
        left -= size_t(done);
    }
    return true;
}

} // namespace zendrilo
