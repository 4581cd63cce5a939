#include "engine/iconpicture.h"

namespace zendrilo {

QImage iconPicture(const Icon& icon) {
    const int w = icon.width();
    const int h = icon.height();
    if (icon.hasColour()) {
        QImage picture = icon.colour.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < qMin(h, icon.mask.height()); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < qMin(w, icon.mask.width()); ++x) {
                if (icon.mask.pixelIndex(x, y) == 1)
                    line[x] &= 0x00FFFFFF;
            }
        }
        return picture;
    }
    // AND rows on top, XOR rows below.
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool transparent = icon.mask.pixelIndex(x, y) == 1;
            const bool white = icon.mask.pixelIndex(x, y + h) == 1;
            line[x] = transparent ? 0x00000000 : white ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return picture;
}

} // namespace zendrilo
