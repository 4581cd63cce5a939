#include "settings/settingsstore.h"

#include "platform/desktop/errorbox.h"
#include "platform/io/error.h"

namespace zendrilo {

namespace {

const QString makerKey = QStringLiteral("Software\\Quorvant");
const QString settingsKey = QStringLiteral("Software\\Quorvant\\Config");

} // namespace

// Depth-first, because the registry deletes only a key without subkeys.
void SettingsStore::removeKey(const QString& parentPath, const QString& name) {
    const QString path = parentPath + QLatin1Char('\\') + name;
    if (const std::optional<RegistryKey> key = RegistryKey::open(registry_, path)) {
        if (const std::optional<RegSubkeyInfo> info = key->querySubkeyInfo()) {
            for (qsizetype index = info->count - 1; index >= 0; --index) {
                if (const std::optional<QString> subkey = key->subkeyName(index))
                    removeKey(path, *subkey);
            }
        }
    }
    if (const std::optional<RegistryKey> parent = RegistryKey::open(registry_, parentPath))
        parent->deleteSubkey(name);
}

QString SettingsStore::ReadSetting(const QString& name) {
    // Reading must not stall the start while another copy holds the store.
    const std::optional<RegistryKey> key =
        RegistryKey::create(registry_, settingsKey, RegistryKey::Wait::ForRead);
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

void SettingsStore::WriteSetting(const QString& name, const QString& text) {
    const std::optional<RegistryKey> key = RegistryKey::create(registry_, settingsKey);
    if (!key)
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
    key->setString(name, text);
    // The write went through, over a file that could not be read: the user
    // hears once where the old one went.
    const QString aside = registry_.takeSetAsideCopy();
    if (!aside.isEmpty())
        showErrorBox(QStringLiteral("Die Einstellungsdatei war nicht lesbar und wurde neu "
                                    "angelegt. Die alte Datei liegt jetzt unter \u201E%1\u201C")
                         .arg(aside));
}

void SettingsStore::RemoveSettings() {
    removeKey(makerKey, QStringLiteral("Config"));
    // The program puts nothing else below the maker key. Keys that another
    // program of the same maker placed there are its settings, not ours: they
    // stay, and the maker key with them, since the registry refuses to delete
    // a key that still has subkeys.
    if (const std::optional<RegistryKey> software =
            RegistryKey::open(registry_, QStringLiteral("Software")))
        software->deleteSubkey(QStringLiteral("Quorvant"));
}

void SettingsStore::RemoveSetting(const QString& name) {
    const std::optional<RegistryKey> key = RegistryKey::open(registry_, settingsKey);
    if (!key)
        return;
    if (key->queryValue(name) && !key->deleteValue(name))
        throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
    const std::optional<RegSubkeyInfo> subkeys = key->querySubkeyInfo();
    if (key->valueCount() == 0 && subkeys && subkeys->count == 0)
        RemoveSettings();
}

} // namespace zendrilo
