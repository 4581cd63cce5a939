#pragma once

#include "engine/icon.h"
#include "engine/palette.h"

#include <QByteArray>

namespace zendrilo {

// The bytes of a single-image .ico file: 4 bits per pixel against
// iconPalette, plus the icon's own 1-bit mask. Throws PlatformError
// "Bitmap image is not valid" for a black-and-white icon (no colour image).
QByteArray iconFileImage(const Icon& icon);

} // namespace zendrilo
