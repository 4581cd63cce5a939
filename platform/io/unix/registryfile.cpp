// The current user's registry as one ".reg" text file:
// $XDG_CONFIG_HOME/Zendrilo/registry.reg, or ~/.config/Zendrilo/registry.reg.
//
// Every change reads the file, changes the tree and replaces the file
// atomically, under a lock file beside it, so a crash leaves the old or the
// new file and two running copies keep each other's values. A file that
// cannot be parsed counts as empty, is left as it is by reads, and is copied
// aside as "*.bad" before the first change overwrites it; a rewrite keeps the
// file's comments, line ends and encoding. A file that exists but cannot be read (no
// permission, not a regular file) makes the store unavailable: reads find
// nothing and changes are refused, so nothing overwrites it unseen.

#include "platform/io/error.h"
#include "platform/io/filewrite.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zendrilo {

namespace {

const QString currentUserHive = QStringLiteral("HKEY_CURRENT_USER");
// Far above any real settings file; a larger file is not ours to load.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;
constexpr int lockTimeoutMs = 10000;
// What reads may wait for the lock in all while another program holds it;
// it is granted again once the lock comes quickly.
constexpr qint64 readWaitMs = 1000;

QString storeFolder() {
    // XDG: an unset, empty or relative value means the default.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return base + QLatin1String("/Zendrilo");
}

QString storeFile() {
    return storeFolder() + QLatin1String("/registry.reg");
}

enum class FileState { Loaded, Unreadable, Unparsable };

struct Snapshot {
    FileState state = FileState::Loaded;
    regfile::Key root;
    regfile::TextForm form;
    // The key path the tree was read for, with all below it; empty for the
    // whole tree.
    QStringList branch;
};

// Reads and parses the file, the whole tree or one branch of it. The text
// is parsed as it is read: a large file is never held whole.
std::shared_ptr<Snapshot> readFile(const QString& path, const QStringList& branch) {
    auto result = [&branch](FileState state, regfile::Key root = {}, regfile::TextForm form = {}) {
        return std::make_shared<Snapshot>(Snapshot{state, std::move(root), form, branch});
    };
    const QFileInfo info(path);
    if (!info.exists())
        return result(FileState::Loaded);
    // A FIFO or device must not hang us, a folder is not a file.
    if (!info.isFile())
        return result(FileState::Unreadable);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result(QFileInfo::exists(path) ? FileState::Unreadable : FileState::Loaded);
    qint64 total = 0;
    bool readError = false;
    const regfile::ReadFunction read = [&](char* to, qint64 max) -> qint64 {
        // One byte beyond the limit tells a file that is too large.
        const qint64 got = file.read(to, std::min(max, maxFileSize + 1 - total));
        readError = got < 0;
        total += std::max<qint64>(got, 0);
        return total > maxFileSize ? -1 : got;
    };
    regfile::TextForm form;
    std::optional<regfile::Key> root = regfile::parse(read, &form, branch);
    if (readError)
        return result(FileState::Unreadable);
    if (!root)
        return result(FileState::Unparsable);
    return result(FileState::Loaded, std::move(*root), form);
}

// The tree read for one branch serves every key at or below it.
bool covers(const QStringList& branch, const QStringList& path) {
    if (path.size() < branch.size())
        return false;
    for (qsizetype i = 0; i < branch.size(); ++i) {
        if (path.at(i) != branch.at(i))
            return false;
    }
    return true;
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    try {
        writeFileAtomically(path, bytes);
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

// Keeps a file that could not be parsed as "<name>.bad", under a name that
// is not taken yet, so an earlier copy is not lost either.
bool copyAside(const QString& path, QString& target) {
    target = path + QLatin1String(".bad");
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 1000)
            return false;
        target = path + QStringLiteral("-%1.bad").arg(n);
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    struct stat info {};
    if (::fstat(source.handle(), &info) != 0)
        return false;
    const QByteArray bytes = source.read(maxFileSize + 1);
    if (source.error() != QFileDevice::NoError)
        return false;
    // A file beyond the size limit is moved, not copied: it is not read.
    if (bytes.size() > maxFileSize)
        return QFile::rename(path, target);
    // Settings may be private: the copy gets the file's own mode from the
    // start, as the atomic write keeps the mode of the file it replaces. It
    // refuses a file its owner can't write, so that bit comes last.
    const mode_t mode = info.st_mode & 0777;
    const QByteArray native = QFile::encodeName(target);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool modeSet = ::fchmod(fd, mode | S_IWUSR) == 0;
    ::close(fd);
    if (!modeSet || !writeAtomically(target, bytes) ||
        ((mode & S_IWUSR) == 0 && ::chmod(native.constData(), mode) != 0)) {
        ::unlink(native.constData());
        return false;
    }
    return true;
}

std::optional<QStringList> keyPath(const QString& path) {
    QStringList names{currentUserHive};
    if (path.isEmpty())
        return names;
    const QStringList parts = path.split(QLatin1Char('\\'));
    if (parts.size() > regfile::maxDepth)
        return std::nullopt;
    for (const QString& name : parts) {
        if (!regfile::isValidKeyName(name))
            return std::nullopt;
        names.append(name);
    }
    return names;
}

regfile::Key& ensurePath(regfile::Key& root, const QStringList& names) {
    regfile::Key* key = &root;
    for (const QString& name : names)
        key = &key->ensureSubkey(name);
    return *key;
}

enum class Change { None, Made, Refused };

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

} // namespace

struct RegistryStore::State {
    // What reads may still wait for the lock while another program holds it;
    // granted again once the lock comes quickly.
    qint64 readWaitLeftMs = readWaitMs;
    // The file is parsed once per version: every read of a setting asks
    // for it several times. Reads parse only the branch of their key, as a
    // large file's other keys would cost the start far more than checking
    // their lines; a change parses the whole file.
    std::shared_ptr<const Snapshot> cached;
    // The file as it stood when it was read: while its inode, size and
    // change times stay, its bytes do too, and a read of a large file needs
    // no new read to find that out.
    struct stat cachedIdentity {};
    // Where the last unparsable file was copied aside, until someone asks.
    QString setAsideCopy;

    // The file's tree, for all of it or for the branch of a key path.
    std::shared_ptr<const Snapshot> load(const QString& path, const QStringList& branch = {}) {
        struct stat identity {};
        const bool known = ::stat(QFile::encodeName(path).constData(), &identity) == 0;
        QStringList wanted = branch;
        if (cached && known && sameFile(identity, cachedIdentity)) {
            if (covers(cached->branch, branch))
                return cached;
            // Keys are read in turn from neighbouring branches: the one
            // they share serves both from now on.
            qsizetype shared = 0;
            while (shared < wanted.size() && shared < cached->branch.size() &&
                   wanted.at(shared) == cached->branch.at(shared))
                ++shared;
            wanted = wanted.first(shared);
        }
        std::shared_ptr<const Snapshot> snapshot = readFile(path, wanted);
        // Only a file that was read counts as known; stated before the read,
        // so a change in between shows at the next load.
        if (!known || snapshot->state == FileState::Unreadable)
            return snapshot;
        cachedIdentity = identity;
        cached = snapshot;
        return snapshot;
    }

    // QLockFile's own wait backs off from 100 ms upwards; a settings write
    // holds the lock for a few milliseconds, so ask again soon.
    bool lockStore(QLockFile& lock, RegistryKey::Wait wait) {
        const bool reading = wait == RegistryKey::Wait::ForRead;
        const QDeadlineTimer deadline(reading ? readWaitLeftMs : lockTimeoutMs);
        for (;;) {
            if (lock.tryLock(0)) {
                if (reading)
                    readWaitLeftMs = readWaitMs;
                return true;
            }
            if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired()) {
                if (reading)
                    readWaitLeftMs = 0;
                return false;
            }
            QThread::msleep(2);
        }
    }

    // Read, change and write back under the lock. True when the change was
    // made or had nothing to do.
    bool change(const std::function<Change(regfile::Key& root)>& apply,
                RegistryKey::Wait wait = RegistryKey::Wait::ForWrite) {
        const QString path = storeFile();
        if (!QDir().mkpath(storeFolder()))
            return false;
        QLockFile lock(path + QLatin1String(".lock"));
        // A writer killed while creating the lock file leaves it empty, naming
        // no process, and Qt would wait out the stale time. A live holder
        // keeps a native lock on the file, which Qt checks before it removes
        // a stale one, so a short stale time never takes a lock from a
        // running writer.
        lock.setStaleLockTime(1000);
        if (!lockStore(lock, wait))
            return false;
        // Read afresh and changed in place: a copy of a large file's tree
        // would cost as much as parsing it.
        const std::shared_ptr<Snapshot> read = readFile(path, {});
        Snapshot& snapshot = *read;
        if (snapshot.state == FileState::Unreadable)
            return false;
        const Change result = apply(snapshot.root);
        if (result != Change::Made)
            return result == Change::None;
        // A file that can't be parsed stays as it is until the user changes a
        // setting: reads never replace it.
        if (snapshot.state == FileState::Unparsable && wait == RegistryKey::Wait::ForRead)
            return true;
        QString aside;
        if (snapshot.state == FileState::Unparsable && !copyAside(path, aside))
            return false;
        // Under the lock no other write is under way: what a killed writer
        // left goes now.
        removeStaleTemporaries(QFile::encodeName(path));
        if (!writeAtomically(path, regfile::serialize(snapshot.root, snapshot.form)))
            return false;
        if (!aside.isEmpty())
            setAsideCopy = aside;
        return true;
    }

    // The key as the file holds it now; nothing when it is missing.
    std::optional<regfile::Key> currentKey(const QString& path) {
        const std::optional<QStringList> names = keyPath(path);
        if (!names)
            return std::nullopt;
        const std::shared_ptr<const Snapshot> snapshot = load(storeFile(), *names);
        if (snapshot->state != FileState::Loaded)
            return std::nullopt;
        const regfile::Key* key = snapshot->root.find(*names);
        if (!key)
            return std::nullopt;
        return *key;
    }
};

RegistryStore::RegistryStore() : state_(std::make_unique<State>()) {}
RegistryStore::~RegistryStore() = default;

QString RegistryStore::takeSetAsideCopy() {
    return std::exchange(state_->setAsideCopy, QString());
}

QString registryLocation() {
    return storeFile();
}

std::optional<RegistryKey> RegistryKey::create(RegistryStore& store, const QString& path,
                                               Wait wait) {
    const std::optional<QStringList> names = keyPath(path);
    if (!names)
        return std::nullopt;
    if (store.state_->currentKey(path))
        return RegistryKey(store, path);
    const bool made = store.state_->change(
        [&](regfile::Key& root) {
            if (root.find(*names))
                return Change::None;
            ensurePath(root, *names);
            return Change::Made;
        },
        wait);
    if (!made)
        return std::nullopt;
    return RegistryKey(store, path);
}

std::optional<RegistryKey> RegistryKey::open(RegistryStore& store, const QString& path) {
    if (!store.state_->currentKey(path))
        return std::nullopt;
    return RegistryKey(store, path);
}

std::optional<RegValueInfo> RegistryKey::queryValueInfo(const QString& name) const {
    const std::optional<RegValue> value = queryValue(name);
    if (!value)
        return std::nullopt;
    return RegValueInfo{value->type, value->data.size()};
}

std::optional<RegValue> RegistryKey::queryValue(const QString& name) const {
    const std::optional<regfile::Key> key = store_->state_->currentKey(path_);
    if (!key)
        return std::nullopt;
    const regfile::Value* value = key->value(name);
    if (!value)
        return std::nullopt;
    return RegValue{value->type, value->data};
}

void RegistryKey::setString(const QString& name, const QString& text) const {
    // Writing back what the store already holds needs no lock: the start
    // writes back a value it has just read.
    if (const std::optional<regfile::Key> key = store_->state_->currentKey(path_)) {
        const regfile::Value* old = key->value(name);
        if (old && old->type == RegType::Sz && old->data == registryStringData(text))
            return;
    }
    const std::optional<QStringList> names = keyPath(path_);
    // A key removed since it was opened is created again: the value is what
    // the caller wants kept.
    const bool made =
        names && regfile::isValidValueName(name) && store_->state_->change([&](regfile::Key& root) {
            regfile::Key& key = ensurePath(root, *names);
            const QByteArray data = registryStringData(text);
            const regfile::Value* old = key.value(name);
            if (old && old->type == RegType::Sz && old->data == data)
                return Change::None;
            key.setValue({name, RegType::Sz, data, {}, {}});
            return Change::Made;
        });
    if (!made)
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

bool RegistryKey::deleteValue(const QString& name) const {
    const std::optional<QStringList> names = keyPath(path_);
    if (!names)
        return false;
    bool deleted = false;
    const bool done = store_->state_->change([&](regfile::Key& root) {
        regfile::Key* key = root.find(*names);
        if (!key || !key->removeValue(name))
            return Change::None;
        deleted = true;
        return Change::Made;
    });
    return done && deleted;
}

std::optional<qsizetype> RegistryKey::valueCount() const {
    const std::optional<regfile::Key> key = store_->state_->currentKey(path_);
    if (!key)
        return std::nullopt;
    return qsizetype(key->values.size());
}

std::optional<RegSubkeyInfo> RegistryKey::querySubkeyInfo() const {
    const std::optional<regfile::Key> key = store_->state_->currentKey(path_);
    if (!key)
        return std::nullopt;
    RegSubkeyInfo info;
    info.count = qsizetype(key->subkeys.size());
    for (const regfile::Key& subkey : key->subkeys)
        info.longestName = std::max(info.longestName, subkey.name.size());
    return info;
}

std::optional<QString> RegistryKey::subkeyName(qsizetype index) const {
    const std::optional<regfile::Key> key = store_->state_->currentKey(path_);
    if (!key || index < 0 || index >= qsizetype(key->subkeys.size()))
        return std::nullopt;
    return key->subkeys[size_t(index)].name;
}

bool RegistryKey::deleteSubkey(const QString& name) const {
    const std::optional<QStringList> names = keyPath(path_);
    if (!names || !regfile::isValidKeyName(name))
        return false;
    bool deleted = false;
    const bool done = store_->state_->change([&](regfile::Key& root) {
        regfile::Key* parent = root.find(*names);
        const regfile::Key* key = parent ? parent->subkey(name) : nullptr;
        if (!key || !key->subkeys.empty())
            return Change::Refused;
        parent->removeSubkey(name);
        deleted = true;
        return Change::Made;
    });
    return done && deleted;
}

} // namespace zendrilo
