#pragma once

#include "engine/icon.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace zendrilo {

// What a filled cell of the icon grid owns: one icon and, after its first
// save, the bytes of its .ico file. The picture never changes, so the kept
// bytes never go stale.
class IconObject {
public:
    // The file an icon came from, as the file system's bytes, and its index
    // there: enough to read its stored images again when it is handed out.
    struct Origin {
        QByteArray nativePath;
        quint16 index = 0;
    };

    explicit IconObject(Icon icon) : icon_(std::move(icon)) {}
    IconObject(Icon icon, Origin origin) : icon_(std::move(icon)), origin_(std::move(origin)) {}
    // dense: the same icon made for a denser screen, drawn in icon's place.
    IconObject(Icon icon, Origin origin, std::unique_ptr<Icon> dense);

    const Icon& icon() const { return icon_; }
    // Null unless one was made: at 100 % none is.
    const Icon* denseIcon() const { return dense_.get(); }
    const Origin& origin() const { return origin_; }

    // The 16-colour .ico file image, built on first use and kept.
    // Throws PlatformError for an icon without a colour image.
    const QByteArray& fileImage();

    // Saves the file image as path. The target is checked first, then the
    // image is built (once per object) and written in one piece through an
    // atomic replace. Throws PlatformError: "Cannot create file <full path>",
    // "Bitmap image is not valid" or "Stream write error".
    void save(const QString& path);

private:
    Icon icon_;
    Origin origin_;
    std::unique_ptr<Icon> dense_;
    std::optional<QByteArray> fileImage_;
};

} // namespace zendrilo
