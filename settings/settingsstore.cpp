#include "settings/settingsstore.h"

#include "platform/desktop/errorbox.h"
#include "platform/io/error.h"
#include "platform/io/registry.h"

namespace zendrilo {

namespace {

const QString makerKey = QStringLiteral("Software\\Quorvant");
const QString settingsKey = QStringLiteral("Software\\Quorvant\\Config");

// The program's one view of the current user's store: every setting shares
// its lock waits and parsed file.
RegistryStore& store() {
    static RegistryStore currentUser;
    return currentUser;
}

// Depth-first, because the registry deletes only a key without subkeys.
void removeKey(const QString& parentPath, const QString& name) {
    const QString path = parentPath + QLatin1Char('\\') + name;
    if (const std::optional<RegistryKey> key = RegistryKey::open(store(), path)) {
        if (const std::optional<RegSubkeyInfo> info = key->querySubkeyInfo()) {
            for (qsizetype index = info->count - 1; index >= 0; --index) {
                if (const std::optional<QString> subkey = key->subkeyName(index))
                    removeKey(path, *subkey);
            }
        }
    }
    if (const std::optional<RegistryKey> parent = RegistryKey::open(store(), parentPath))
        parent->deleteSubkey(name);
}

} // namespace

QString ReadSetting(const QString& name) {
    // Reading must not stall the start while another copy holds the store.
    const std::optional<RegistryKey> key =
        RegistryKey::create(store(), settingsKey, RegistryKey::Wait::ForRead);
    if (!key)
        return {};
    const std::optional<RegValueInfo> info = key->queryValueInfo(name);
    if (!info || info->size == 0)
        return {};
    const std::optional<RegValue> value = key->queryValue(name);
    if (!value || value->data.isEmpty())
        return {};
    if (value->type != RegType::Sz && value->type != RegType::ExpandSz)
        throw PlatformError(QStringLiteral("Invalid data type for '%1'").arg(name));
    // An expandable value is taken as written, not expanded.
    return registryStringText(value->data);
}

void WriteSetting(const QString& name, const QString& text) {
    const std::optional<RegistryKey> key = RegistryKey::create(store(), settingsKey);
    if (!key)
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
    key->setString(name, text);
    // The write went through, over a file that could not be read: the user
    // hears once where the old one went.
    const QString aside = store().takeSetAsideCopy();
    if (!aside.isEmpty())
        showErrorBox(QStringLiteral("Die Einstellungsdatei war nicht lesbar und wurde neu "
                                    "angelegt. Die alte Datei liegt jetzt unter \u201E%1\u201C")
                         .arg(aside));
}

void RemoveSettings() {
    removeKey(makerKey, QStringLiteral("Config"));
    // The program puts nothing else below the maker key. Keys that another
    // program of the same maker placed there are its settings, not ours: they
    // stay, and the maker key with them, since the registry refuses to delete
    // a key that still has subkeys.
    if (const std::optional<RegistryKey> software =
            RegistryKey::open(store(), QStringLiteral("Software")))
        software->deleteSubkey(QStringLiteral("Quorvant"));
}

void RemoveSetting(const QString& name) {
    const std::optional<RegistryKey> key = RegistryKey::open(store(), settingsKey);
    if (!key)
        return;
    if (key->queryValue(name) && !key->deleteValue(name))
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
    const std::optional<RegSubkeyInfo> subkeys = key->querySubkeyInfo();
    if (key->valueCount() == 0 && subkeys && subkeys->count == 0)
        RemoveSettings();
}

} // namespace zendrilo
