#include "icons/iconobject.h"

#include "engine/icofile.h"
#include "platform/io/filewrite.h"

namespace zendrilo {

IconObject::IconObject(Icon icon, Origin origin, std::unique_ptr<Icon> dense)
    : icon_(std::move(icon)), origin_(std::move(origin)), dense_(std::move(dense)) {}

const QByteArray& IconObject::fileImage() {
    // A failed build stores nothing, so a black-and-white icon fails the
    // same way every time.
    if (!fileImage_) {
        const std::vector<char> bytes = iconFileImage(icon_);
        fileImage_ = QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    return *fileImage_;
}

void IconObject::save(const QString& path) {
    writeFileAtomically(path, [this] { return fileImage(); });
}

} // namespace zendrilo
