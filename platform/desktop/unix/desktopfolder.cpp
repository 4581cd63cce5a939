#include "platform/desktop/desktopfolder.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace zendrilo {

QString desktopFolder() {
    // XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop; Qt reads the file
    // afresh on every call.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return {};
    return path;
}

} // namespace zendrilo
