#pragma once

#include <QString>

class IconObject;

namespace zendrilo {

// Saves an icon object as a 16-colour .ico file. The target is checked
// first, then the file image is built (once per object) and written in one
// piece through an atomic replace. Throws PlatformError: "Cannot create file
// <full path>", "Bitmap image is not valid" or "Stream write error".
void saveIcon(IconObject& object, const QString& path);

} // namespace zendrilo
