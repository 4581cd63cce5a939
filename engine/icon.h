#pragma once

#include "engine/iconpixels.h"

namespace zendrilo {

// One icon as the platform holds it, at its own size (normally 32 x 32).
//
// colour: w x h. Null for a black-and-white icon, which the platform keeps
//         as a mask alone. Drawn alone it is the icon as the platform draws
//         it (reconcileRow): by its own alpha when it has one, else through
//         its mask, with alpha 0 where the mask is transparent. The RGB under
//         a transparent pixel is kept as stored.
// mask:   w x h, 1 = transparent (the background shows through), also
//         wherever the colour's alpha is 0; with an alpha of its own, a faint
//         pixel may lie under a set bit. For a black-and-white icon it is
//         w x 2h: the AND rows on top, the XOR rows below.
struct Icon {
    Pixels colour;
    MaskBits mask;
    IconSource source;

    bool hasColour() const { return !colour.isNull(); }
    int width() const { return mask.width; }
    int height() const { return hasColour() ? colour.height : mask.height / 2; }
};

// An icon as one full-colour picture: pictureOf's rule for a decoded image.
Pixels pictureOf(const Icon& icon);

} // namespace zendrilo
