/*
 * Converts between QImage and the engine's plain pixels, and uses this to draw an icon as one
 * picture or write it as PNG. Pixels go row by row, since each side finds its rows in its own way.
 */
#include "engine/iconpicture.h"

#include <algorithm>

namespace zendrilo {

QImage iconPicture(const Icon& icon) {
    DecodedPixels image;
    if (icon.hasColour()) {
        image.colour = pixelsOf(icon.colour);
    } else {
        // The double height holds the AND rows above the XOR rows, 32 x 64 bits for a 32 x 32
        // icon; pictureOf halves it again.
        image.mask = newMaskBits(icon.width(), 2 * icon.height());
        if (image.mask.isNull())
            return {};
        for (int y = 0; y < image.mask.height; ++y)
            copyMonoRow(image.mask.row(y), icon.mask.constScanLine(y), image.mask.width);
    }
    return toImage(pictureOf(std::move(image)));
}

Pixels pixelsOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Pixels pixels = newPixels(argb.width(), argb.height());
    // Bounded by the new pixels' height, which is 0 for a null image or a failed allocation, so
    // nothing is copied then.
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), pixels.width,
                    pixels.row(y));
    return pixels;
}

std::optional<QByteArray> pngFile(const QImage& image) {
    const std::optional<std::vector<char>> png = encodePng(pixelsOf(image), 9);
    if (!png)
        return std::nullopt;
    return QByteArray(png->data(), qsizetype(png->size()));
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
