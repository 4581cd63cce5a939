#pragma once

#include <array>
#include <cstdint>

namespace zendrilo {

// The platform's standard 16 colours (the VGA palette), 0xAARRGGBB and opaque,
// in the order of a written colour table: 000000, 800000, 008000, 808000,
// 000080, 800080, 008080, 808080, C0C0C0, FF0000, 00FF00, FFFF00, 0000FF,
// FF00FF, 00FFFF, FFFFFF (RGB).
extern const std::array<std::uint32_t, 16> iconPalette;

// Index of the palette colour nearest to rgb (0xAARRGGBB): the smallest
// squared RGB distance, the lowest index on a tie. Alpha is ignored.
int nearestPaletteIndex(std::uint32_t rgb);

} // namespace zendrilo
