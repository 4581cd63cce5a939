#pragma once

#include "engine/iconpixels.h"

#include <QImage>

namespace zendrilo {

// One icon as the platform holds it, at its own size (normally 32 x 32).
//
// colour: Format_ARGB32 (not premultiplied), w x h. Null for a black-and-white
//         icon, which the platform keeps as a mask alone. The alpha is 0
//         wherever the mask is transparent, so drawing the colour image
//         alone draws the icon through its mask; the RGB under a transparent
//         pixel is kept as stored.
// mask:   Format_Mono, w x h, pixelIndex 1 = transparent (the background
//         shows through). For a black-and-white icon it is w x 2h: the AND
//         rows on top, the XOR rows below.
struct Icon {
    QImage colour;
    QImage mask;
    IconSource source;

    bool hasColour() const { return !colour.isNull(); }
    int width() const { return mask.width(); }
    int height() const { return hasColour() ? colour.height() : mask.height() / 2; }
};

} // namespace zendrilo
