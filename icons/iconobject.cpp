#include "icons/iconobject.h"

#include "engine/icofile.h"
#include "platform/io/filewrite.h"

namespace zendrilo {

IconObject::IconObject(Icon icon, Origin origin, std::unique_ptr<Icon> dense)
    : icon_(std::move(icon)), origin_(std::move(origin)), dense_(std::move(dense)) {
    // Its images say how much denser they are, so a painter draws them in the
    // place of the standard ones.
    if (dense_ && icon_.width() > 0) {
        const qreal ratio = qreal(dense_->width()) / icon_.width();
        dense_->colour.setDevicePixelRatio(ratio);
        dense_->mask.setDevicePixelRatio(ratio);
    }
}

const QByteArray& IconObject::fileImage() {
    // A failed build stores nothing, so a black-and-white icon fails the
    // same way every time.
    if (!fileImage_)
        fileImage_ = iconFileImage(icon_);
    return *fileImage_;
}

void IconObject::save(const QString& path) {
    writeFileAtomically(path, [this] { return fileImage(); });
}

} // namespace zendrilo
