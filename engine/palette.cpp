#include "engine/palette.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace zendrilo {

namespace {

constexpr std::array<std::uint32_t, 16> paletteColours = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// The palette's channels apart, ready for the search without a shift or
// mask per colour.
struct Channels {
    std::array<int, 16> red, green, blue;
};

constexpr Channels paletteChannels = [] {
    Channels c{};
    for (std::size_t i = 0; i < paletteColours.size(); ++i) {
        c.red[i] = int(paletteColours[i] >> 16 & 0xFF);
        c.green[i] = int(paletteColours[i] >> 8 & 0xFF);
        c.blue[i] = int(paletteColours[i] & 0xFF);
    }
    return c;
}();

} // namespace

const std::array<std::uint32_t, 16> iconPalette = paletteColours;

int nearestPaletteIndex(std::uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF);
    const int g = int(rgb >> 8 & 0xFF);
    const int b = int(rgb & 0xFF);
    // Each distance with its index in the low bits: the smallest value is
    // the nearest colour, of two as near the lower index.
    int best = INT_MAX;
    for (std::size_t i = 0; i < paletteChannels.red.size(); ++i) {
        const int dr = r - paletteChannels.red[i];
        const int dg = g - paletteChannels.green[i];
        const int db = b - paletteChannels.blue[i];
        best = std::min(best, (dr * dr + dg * dg + db * db) << 4 | int(i));
    }
    return best & 0xF;
}

} // namespace zendrilo
