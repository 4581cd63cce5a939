#pragma once

#include "platform/io/registry.h"

#include <QString>

// The three per-user settings ("Farbe", "Tray", "Gitter"), string values
// under HKEY_CURRENT_USER\Software\Quorvant\Config. Every call goes to the
// registry file. Its parsed form is reused only while the file is the same
// (inode, size and times), so another program's writes show at the next call.
namespace zendrilo {

// The current user's settings for one run. The window set that start-up
// owns holds the one instance and hands it to the windows; its lock waits and
// parsed file are shared by every setting, and by nothing outside the run.
class SettingsStore {
public:
    // The value's text, or empty text when the value is missing or empty or the
    // key cannot be opened. Creates the settings key, unless the store's file
    // can't be parsed: a read leaves that file as it is. Throws PlatformError
    // "Invalid data type for '<name>'" for a value that is not a string.
    QString ReadSetting(const QString& name);

    // Stores the text as a string value. Throws PlatformError
    // "Failed to set data for '<name>'" when the registry refuses. When the write
    // replaced a store file that could not be read, the error box says where the
    // old file was kept.
    void WriteSetting(const QString& name, const QString& text);

    // Deletes the settings key with its values and then the maker key, unless
    // another program keeps keys of its own there. Reports nothing.
    void RemoveSettings();

    // Deletes one value. When that leaves the settings key without values and
    // without subkeys, everything is removed as RemoveSettings does, so going
    // back to every default leaves nothing behind. Throws PlatformError
    // "Failed to set data for '<name>'" when the store refuses the change.
    void RemoveSetting(const QString& name);

private:
    void removeKey(const QString& parentPath, const QString& name);

    RegistryStore registry_;
};

} // namespace zendrilo
