#include "engine/palette.h"

#include <climits>

namespace zendrilo {

const std::array<std::uint32_t, 16> iconPalette = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
    0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

namespace {

int red(std::uint32_t c) {
    return int(c >> 16 & 0xFF);
}
int green(std::uint32_t c) {
    return int(c >> 8 & 0xFF);
}
int blue(std::uint32_t c) {
    return int(c & 0xFF);
}

} // namespace

int nearestPaletteIndex(std::uint32_t rgb) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < int(iconPalette.size()); ++i) {
        const int dr = red(rgb) - red(iconPalette[i]);
        const int dg = green(rgb) - green(iconPalette[i]);
        const int db = blue(rgb) - blue(iconPalette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly smaller, so the lowest index keeps a tie.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace zendrilo
