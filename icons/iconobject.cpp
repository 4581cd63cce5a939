#include "icons/iconobject.h"

#include "engine/icofile.h"
#include "platform/io/filewrite.h"

namespace zendrilo {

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
