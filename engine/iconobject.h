#pragma once

#include "engine/icon.h"

#include <QByteArray>
#include <optional>

// What a filled cell of the icon grid owns: one icon and, after its first
// save, the bytes of its .ico file. The picture never changes, so the kept
// bytes never go stale.
class IconObject {
public:
    explicit IconObject(zendrilo::Icon icon) : icon_(std::move(icon)) {}

    const zendrilo::Icon& icon() const { return icon_; }

    // The 16-colour .ico file image, built on first use and kept.
    // Throws PlatformError for an icon without a colour image.
    const QByteArray& fileImage();

private:
    zendrilo::Icon icon_;
    std::optional<QByteArray> fileImage_;
};
