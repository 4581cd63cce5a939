#pragma once

#include <QRgb>
#include <array>

namespace zendrilo {

// The platform's standard 16 colours (the VGA palette), opaque, in the order
// of a written colour table: 000000, 800000, 008000, 808000, 000080, 800080,
// 008080, 808080, C0C0C0, FF0000, 00FF00, FFFF00, 0000FF, FF00FF, 00FFFF,
// FFFFFF (RGB).
extern const std::array<QRgb, 16> iconPalette;

// Index of the palette colour nearest to rgb: the smallest squared RGB
// distance, the lowest index on a tie. Alpha is ignored.
int nearestPaletteIndex(QRgb rgb);

} // namespace zendrilo
