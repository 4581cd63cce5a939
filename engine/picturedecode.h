#pragma once

// Pictures (BMP, GIF, JPEG, PNG) decoded into plain pixels at their own size.

#include "engine/iconpixels.h"

#include <optional>
#include <span>
#include <string_view>

namespace zendrilo {

// A picture's longest side; the budget bounds its area.
inline constexpr int maxPictureSide = 16384;

struct DecodedPicture {
    Pixels pixels;      // ARGB32, not premultiplied
    int bits = 0;       // as stored: a palette's or grey level's bits, else 24, 32 with alpha
    bool alpha = false; // whether any pixel is less than opaque
};

// format as the container names it: "bmp", "gif", "jpeg" or "png". The budget
// pays for the pixels before they are made, and for the bytes given.
std::optional<DecodedPicture> decodePicture(std::span<const char> file, std::string_view format,
                                            DecodeBudget& budget);

} // namespace zendrilo
