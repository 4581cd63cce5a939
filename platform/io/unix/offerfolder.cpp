#include "platform/io/offerfolder.h"

#include "platform/io/atomicwrite.h"
#include "platform/io/error.h"
#include "platform/io/unix/writeall.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrilo {

namespace {

constexpr char folderName[] = "zendrilo-offers";
constexpr char runPrefix[] = "run-";
constexpr char lockSuffix[] = ".lock";

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void closeFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool isNumber(const std::string& name) {
    if (name.empty())
        return false;
    for (const char c : name)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names in a folder, without "." and "..". Taken whole before anything
// is removed, as removing while reading may skip entries.
std::vector<std::string> namesIn(int folderFd) {
    std::vector<std::string> names;
    const int fd = ::openat(folderFd, ".", folderFlags);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the folder name in parentFd when it is still the one fd has open:
// one swapped in for it since (a link, another folder) stays.
void removeFolderEntry(int parentFd, const std::string& name, int fd) {
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 &&
        ::fstatat(parentFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, now))
        ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
}

// One file's folder: base/run-x/<n>/. Everything in it that is not a folder
// is ours, written by write(); a link is removed, never followed.
void removeFileFolder(int runFd, const std::string& name) {
    const int fd = ::openat(runFd, name.c_str(), folderFlags);
    if (fd < 0)
        return;
    for (const std::string& entry : namesIn(fd)) {
        struct stat info {};
        if (::fstatat(fd, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode))
            ::unlinkat(fd, entry.c_str(), 0);
    }
    removeFolderEntry(runFd, name, fd);
    ::close(fd);
}

// A run's numbered folders, then the run folder itself, which runFd holds.
void emptyRunFolder(int runFd) {
    for (const std::string& name : namesIn(runFd))
        if (isNumber(name))
            removeFileFolder(runFd, name);
}

void removeRunFolder(int baseFd, const std::string& name) {
    const int fd = ::openat(baseFd, name.c_str(), folderFlags);
    if (fd < 0)
        return;
    emptyRunFolder(fd);
    removeFolderEntry(baseFd, name, fd);
    ::close(fd);
}

// The lock file as a locked descriptor, when no running copy holds it.
int takeLock(int baseFd, const std::string& name, bool create) {
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    const int fd = ::openat(baseFd, name.c_str(), flags, 0600);
    if (fd < 0)
        return -1;
    struct stat held {};
    struct stat now {};
    // Another run may have removed the name between our open and the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) ||
        ::fstatat(baseFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(held, now)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void removeLock(int baseFd, const std::string& name, int& fd) {
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 &&
        ::fstatat(baseFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, now))
        ::unlinkat(baseFd, name.c_str(), 0);
    closeFd(fd);
}

// Runs that ended without removing their folder (a crash, a kill). The lock
// comes before the folder and goes after it, so a folder whose lock can be
// taken, or which has none, belongs to no running copy.
void removeDeadRuns(int baseFd) {
    const std::string suffix = lockSuffix;
    for (const std::string& name : namesIn(baseFd)) {
        if (!startsWith(name, runPrefix))
            continue;
        const bool lockName = endsWith(name, suffix);
        const std::string lock = lockName ? name : name + suffix;
        const std::string folder = lockName ? name.substr(0, name.size() - suffix.size()) : name;
        int fd = takeLock(baseFd, lock, false);
        if (fd < 0) {
            struct stat info {};
            if (lockName || ::fstatat(baseFd, lock.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                continue;
        }
        removeRunFolder(baseFd, folder);
        if (fd >= 0)
            removeLock(baseFd, lock, fd);
    }
}

std::string randomName() {
    unsigned long long value = 0;
    if (::getrandom(&value, sizeof value, 0) != sizeof value)
        value = (unsigned long long)(::getpid()) << 32 ^ (unsigned long long)(::time(nullptr));
    std::string name;
    do {
        name.insert(name.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
        value /= 36;
    } while (value > 0);
    return runPrefix + name;
}

// base as a descriptor when it is ours alone, else -1. A missing base is
// made 0700 (its missing parents too, as the user's own folders).
int openOwnFolder(const std::string& base) {
    if (base.empty() || base.front() != '/')
        return -1;
    const std::string::size_type cut = base.find_last_of('/');
    if (cut > 0 && !makeFolders(base.substr(0, cut)))
        return -1;
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(base.c_str(), folderFlags);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        ::close(fd);
        return -1;
    }
    // An older run may have made it readable for others.
    if ((info.st_mode & 077) != 0)
        ::fchmod(fd, 0700);
    return fd;
}

// An absolute path from the environment, else empty.
std::string absoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

} // namespace

std::vector<std::string> OfferFolder::defaultBases() {
    std::vector<std::string> bases;
    const std::string runtime = absoluteVariable("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        bases.push_back(runtime + '/' + folderName);
    std::string cache = absoluteVariable("XDG_CACHE_HOME");
    if (cache.empty()) {
        const std::string home = absoluteVariable("HOME");
        if (!home.empty())
            cache = home + "/.cache";
    }
    if (!cache.empty())
        bases.push_back(cache + '/' + folderName);
    return bases;
}

OfferFolder::OfferFolder(std::vector<std::string> bases) : bases_(std::move(bases)) {
    setUp();
}

OfferFolder::~OfferFolder() {
    if (runFd_ >= 0) {
        emptyRunFolder(runFd_);
        removeFolderEntry(baseFd_, runName_, runFd_);
        closeFd(runFd_);
    }
    if (lockFd_ >= 0)
        removeLock(baseFd_, runName_ + lockSuffix, lockFd_);
    closeFd(baseFd_);
}

bool OfferFolder::setUp() {
    if (runFd_ >= 0)
        return true;
    for (const std::string& base : bases_) {
        baseFd_ = openOwnFolder(base);
        if (baseFd_ < 0)
            continue;
        removeDeadRuns(baseFd_);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string name = randomName();
            lockFd_ = takeLock(baseFd_, name + lockSuffix, true);
            if (lockFd_ < 0)
                continue;
            if (::mkdirat(baseFd_, name.c_str(), 0700) == 0) {
                runFd_ = ::openat(baseFd_, name.c_str(), folderFlags);
                if (runFd_ >= 0) {
                    runName_ = name;
                    runFolder_ = base + '/' + name;
                    return true;
                }
            }
            removeLock(baseFd_, name + lockSuffix, lockFd_);
        }
        closeFd(baseFd_);
    }
    return false;
}

std::string OfferFolder::write(Use use, const std::string& name,
                               const std::function<bool(const Sink&)>& content) {
    // A name is one path component; a caption never holds a slash.
    const bool validName =
        !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    if (!setUp() || !validName) {
        const std::string base = bases_.empty() ? std::string(folderName) : bases_.front();
        throw cannotCreateFile(base + '/' + name);
    }
    const std::string folder = std::to_string(++written_);
    const std::string path = runFolder_ + '/' + folder + '/' + name;
    if (::mkdirat(runFd_, folder.c_str(), 0700) != 0)
        throw cannotCreateFile(path);
    const int folderFd = ::openat(runFd_, folder.c_str(), folderFlags);
    const int fd = folderFd < 0
                       ? -1
                       : ::openat(folderFd, name.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (folderFd >= 0)
        ::close(folderFd);
    if (fd < 0) {
        removeFileFolder(runFd_, folder);
        throw cannotCreateFile(path);
    }
    bool whole = false;
    try {
        whole = content([fd](std::span<const char> bytes) {
            if (!writeAll(fd, bytes))
                throw streamWriteError();
        });
    } catch (...) {
        ::close(fd);
        removeFileFolder(runFd_, folder);
        throw;
    }
    // A tmpfs file read by a drop moments later needs no sync.
    const bool closed = ::close(fd) == 0;
    if (!whole || !closed) {
        removeFileFolder(runFd_, folder);
        if (!closed)
            throw streamWriteError();
        return {};
    }
    std::string& last = last_[use == Use::Drag ? 0 : 1];
    if (!last.empty())
        removeFileFolder(runFd_, last);
    last = folder;
    return path;
}

} // namespace zendrilo
