/*
 * Moves pictures and masks between the engine's buffers and QImage; only imageView lends the
 * engine's memory, and toImage copies that view so the result stands by itself. iconPicture and
 * pngFile build on these conversions.
 */
#include "controls/iconimage.h"

#include <algorithm>

namespace zendrilo {

QImage imageView(const Pixels& pixels) {
    if (pixels.isNull())
        return {};
    // The stride is given as packed rows, so width 10 means 40 bytes; widening before the
    // multiplication keeps it from overflowing int.
    return QImage(reinterpret_cast<const uchar*>(pixels.argb.data()), pixels.width, pixels.height,
                  qsizetype(pixels.width) * 4, QImage::Format_ARGB32);
}

QImage toImage(const Pixels& pixels) {
    return imageView(pixels).copy();
}

Pixels pixelsOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Pixels pixels = newPixels(argb.width(), argb.height());
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(argb.constScanLine(y)), pixels.width,
                    pixels.row(y));
    return pixels;
}

QImage maskImage(const MaskBits& mask) {
    if (mask.isNull())
        return {};
    QImage image(mask.width, mask.height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    // Index 0 shows as black and index 1, transparent, as white.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // QImage pads rows to 4 bytes, so 33 pixels take 8 bytes, not 5; copying by row respects that.
    for (int y = 0; y < mask.height; ++y)
        copyMonoRow(image.scanLine(y), mask.row(y), mask.width);
    return image;
}

MaskBits maskBitsOf(const QImage& mask) {
    // Mono keeps the pixel indices of MonoLSB; index 1 = transparent.
    const QImage mono =
        mask.format() == QImage::Format_Mono ? mask : mask.convertToFormat(QImage::Format_Mono);
    MaskBits bits = newMaskBits(mono.width(), mono.height());
    for (int y = 0; y < bits.height; ++y)
        copyMonoRow(bits.row(y), mono.constScanLine(y), bits.width);
    return bits;
}

QImage iconPicture(const Icon& icon) {
    return toImage(pictureOf(icon));
}

std::optional<QByteArray> pngFile(const QImage& image) {
    const std::optional<std::vector<char>> png = encodePng(pixelsOf(image), 9);
    if (!png)
        return std::nullopt;
    // This constructor copies the bytes, so the result outlives the vector.
    return QByteArray(png->data(), qsizetype(png->size()));
}

} // namespace zendrilo
