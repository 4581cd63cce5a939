#include "engine/iconpicture.h"

#include <algorithm>

namespace zendrilo {

QImage iconPicture(const Icon& icon) {
    const int w = icon.width();
    const int h = icon.height();
    // The mask is not applied again: with an alpha channel of its own the
    // image is drawn by its alpha alone.
    if (icon.hasColour())
        return icon.colour.convertToFormat(QImage::Format_ARGB32);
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
