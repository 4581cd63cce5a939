/*
 * Passes the atomic file writer a callback that supplies the object's file image.
 */
#include "engine/iconsave.h"

#include "engine/iconobject.h"
#include "platform/filewrite.h"

namespace zendrilo {

void saveIcon(IconObject& object, const QString& path) {
    writeFileAtomically(path, [&object] { return object.fileImage(); });
}

} // namespace zendrilo
