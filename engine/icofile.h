#pragma once

#include "engine/icon.h"
#include "engine/palette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zendrilo {

// The bytes of a single-image .ico file: 4 bits per pixel against
// iconPalette, plus the icon's own 1-bit mask. Throws PlatformError
// "Bitmap image is not valid" for a black-and-white icon (no colour image).
std::vector<char> iconFileImage(const Icon& icon);

// The parts of an icon image (a DIB: info header, colour rows, AND rows)
// that every image written here shares.
inline constexpr int iconInfoHeaderSize = 40;
// Bytes in one row: rows fill whole 32-bit words.
std::ptrdiff_t iconRowSize(int width, int bitsPerPixel);
// The info header, its height doubled for the colour and the AND rows.
void writeIconInfoHeader(unsigned char* out, int width, int height, int bitsPerPixel,
                         std::uint32_t colourBytes, std::uint32_t coloursUsed);
// The AND rows into zeroed out, iconRowSize(width, 1) bytes each: bottom row
// first, leftmost pixel in the top bit, set where mask (1 = transparent) is.
// Rows are copied bit by bit so the padding stays zero whatever the mask
// holds past its width; a mask of another size counts as opaque where it has
// no pixel.
void writeMaskRows(unsigned char* out, const MaskBits& mask, int width, int height);

} // namespace zendrilo
