#pragma once

#include "platform/icon.h"

#include <QByteArray>
#include <QRgb>
#include <array>

namespace zendrilo {

// The platform's standard 16 colours, in the order of the written colour
// table: 000000, 800000, 008000, 808000, 000080, 800080, 008080, 808080,
// C0C0C0, FF0000, 00FF00, FFFF00, 0000FF, FF00FF, 00FFFF, FFFFFF (RGB).
extern const std::array<QRgb, 16> iconPalette;

// Index of the palette colour nearest to rgb: the smallest squared RGB
// distance, the lowest index on a tie. Alpha is ignored.
int nearestPaletteIndex(QRgb rgb);

// The bytes of a single-image .ico file: 4 bits per pixel against
// iconPalette, plus the icon's own 1-bit mask. Throws PlatformError
// "Bitmap image is not valid" for a black-and-white icon (no colour image).
QByteArray iconFileImage(const Icon& icon);

} // namespace zendrilo
