#include "engine/iconpicture.h"

#include <algorithm>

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
    DecodedPixels blackAndWhite;
    blackAndWhite.mask = newMaskBits(w, 2 * h);
    if (blackAndWhite.mask.isNull())
        return {};
    for (int y = 0; y < 2 * h; ++y)
        copyMonoRow(blackAndWhite.mask.row(y), icon.mask.constScanLine(y), w);
    return toImage(pictureOf(std::move(blackAndWhite)));
}

QImage toImage(const Pixels& pixels) {
    if (pixels.isNull())
        return {};
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.row(y), pixels.width, reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

} // namespace zendrilo
