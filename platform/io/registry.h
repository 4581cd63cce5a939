#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace zendrilo {

class RegistryStore;

// Value types, numbered as the registry numbers them. A file may carry any
// other number; it is kept as it is.
enum class RegType : quint32 {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
    Link = 6,
    MultiSz = 7,
    ResourceList = 8,
    FullResourceDescriptor = 9,
    ResourceRequirementsList = 10,
    Qword = 11,
};

// A value as the registry holds it: its type and its raw bytes. Strings are
// UTF-16LE, their terminating NUL counted in the data.
struct RegValue {
    RegType type = RegType::None;
    QByteArray data;
};

struct RegValueInfo {
    RegType type = RegType::None;
    qsizetype size = 0;
};

struct RegSubkeyInfo {
    qsizetype count = 0;
    qsizetype longestName = 0;
};

// A key of the current user's registry, named by its path below
// HKEY_CURRENT_USER ("Software\\Quorvant\\Config"); the empty path is
// HKEY_CURRENT_USER itself. Key and value names compare without regard to
// case, as the registry's do; their case is kept as first written.
//
// A key holds nothing but its store and its path: every call goes to the
// store afresh, so a key stays right while another running program changes
// the store. The store must outlive its keys.
class RegistryKey {
public:
    // How long creating a key waits while another program holds the store.
    enum class Wait {
        // Up to 10 s: a change the user made is worth waiting for.
        ForWrite,
        // About a second, and that only once while the store stays held, so
        // reads at start never stall it: a key that can't be created in time
        // is not created, and reads find what the file holds. A store file
        // that can't be parsed is never written for it.
        ForRead,
    };

    // Opens the key, creating it and every missing parent; nothing when the
    // key cannot be created (an unreadable or unwritable store, a bad path,
    // the store held by another program for longer than the wait).
    static std::optional<RegistryKey> create(RegistryStore& store, const QString& path,
                                             Wait wait = Wait::ForWrite);
    // Opens an existing key; nothing when it does not exist.
    static std::optional<RegistryKey> open(RegistryStore& store, const QString& path);

    const QString& path() const { return path_; }

    // Type and data size of a value; nothing when the value or the key is
    // missing.
    std::optional<RegValueInfo> queryValueInfo(const QString& name) const;
    std::optional<RegValue> queryValue(const QString& name) const;

    // Stores the text as a REG_SZ value, replacing any earlier value of that
    // name. Throws PlatformError "Failed to set data for '<name>'" when the
    // store refuses.
    void setString(const QString& name, const QString& text) const;

    // Deletes a value. False when it or the key is missing or the store
    // refuses.
    bool deleteValue(const QString& name) const;
    // Number of values the key holds; nothing when the key is missing.
    std::optional<qsizetype> valueCount() const;

    // Number of direct subkeys and the length of the longest name.
    std::optional<RegSubkeyInfo> querySubkeyInfo() const;
    // Name of the direct subkey at an index; subkeys come in the registry's
    // order, sorted by name without regard to case.
    std::optional<QString> subkeyName(qsizetype index) const;

    // Deletes a direct subkey with its values. Refused (false) when that key
    // has subkeys of its own or does not exist.
    bool deleteSubkey(const QString& name) const;

private:
    RegistryKey(RegistryStore& store, QString path) : store_(&store), path_(std::move(path)) {}
    RegistryStore* store_;
    QString path_;
};

// The current user's registry file with its lock, as one program uses it.
// Keys opened through a store go to it for every call; the store keeps what
// one program must remember between calls: how long reads may still wait
// while another program holds the lock, the last parsed version of the file,
// and where an unparsable file was set aside. Stores are independent of each
// other; the file itself is shared, under its lock.
class RegistryStore {
public:
    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Where an unparsable store file went when a change through this store
    // kept it aside before writing a new one; empty when that has not
    // happened since the last call, so that it is told once.
    QString takeSetAsideCopy();

private:
    friend class RegistryKey;
    struct State;
    std::unique_ptr<State> state_;
};

// Where the store lives: the file that holds the current user's registry on
// systems without a registry of their own.
QString registryLocation();

// REG_SZ data for a text: UTF-16LE with the terminating NUL.
QByteArray registryStringData(QStringView text);
// The text of REG_SZ or REG_EXPAND_SZ data, up to its first NUL.
QString registryStringText(const QByteArray& data);

} // namespace zendrilo
