/*
 * Turns decoded icon images and whole pictures into square icons of a requested size: an ARGB32
 * colour image with a 1-bit mask, or a mask alone for icons without colour. Stored images go
 * through toSize, which takes them as they are when they already fit and otherwise scales colour
 * and mask separately. Pictures go through iconFromPicture, which keeps their proportions and
 * centres them. On both routes an icon with colour passes through reconcile last, once colour and
 * mask have their final size.
 */
#include "engine/imageparts.h"
#include "engine/picturedecode.h"
#include "engine/pixelparts.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace zendrilo {

namespace {

// The pixels as an image that owns them, without a copy.
QImage adopt(Pixels pixels) {
    // Moving the vector to the heap keeps its buffer alive after this function returns. The image
    // points into that buffer, and the cleanup function deletes the vector when the last QImage
    // sharing it goes.
    auto* argb = new std::vector<std::uint32_t>(std::move(pixels.argb));
    return QImage(
        reinterpret_cast<uchar*>(argb->data()), pixels.width, pixels.height,
        qsizetype(pixels.width) * 4, QImage::Format_ARGB32,
        [](void* owned) { delete static_cast<std::vector<std::uint32_t>*>(owned); }, argb);
}

// Mask scaling: the share of transparent source pixels under each target
// pixel decides, half or more is transparent.
QImage scaledMask(const QImage& mask, int width, int height) {
    // In grey, a set mask bit is 255 and a clear one 0, so smooth scaling yields the transparent
    // share. Three set pixels of four give about 191 and set the target bit; one of four gives
    // about 64 and leaves it clear.
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = newMask(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* bits = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (row[x] >= 128)
                bits[x >> 3] |= monoBit(x);
    }
    return out;
}

// With alpha, scaling works on premultiplied colour, so the RGB hidden in fully transparent pixels
// doesn't bleed into the visible edges.
QImage scaledColour(const QImage& colour, bool alpha, int width, int height) {
    // Without alpha data the RGB under masked pixels is scaled as it is, so
    // that the edges of the drawn part keep their colour.
    const QImage source =
        colour.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage newMask(int width, int height) {
    QImage mask(width, height, QImage::Format_Mono);
    if (mask.isNull())
        return mask;
    // scaledMask depends on this table: its conversion to grey must give black for index 0 and
    // white for index 1.
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    return mask;
}

void setMonoRow(QImage& image, int y, const uchar* source) {
    copyMonoRow(image.scanLine(y), source, image.width());
}

// The colour image sets the row count and width, so the mask must be at least as large.
void reconcile(QImage& colour, QImage& mask, bool alphaUsed) {
    for (int y = 0; y < colour.height(); ++y)
        reconcileRow(reinterpret_cast<QRgb*>(colour.scanLine(y)), mask.scanLine(y), colour.width(),
                     alphaUsed);
}

Icon toStandardSize(const DecodedImage& image) {
    return toSize(image, standardIconSize);
}

Icon toSize(const DecodedImage& image, int s) {
    Icon icon;
    icon.source = image.source;
    if (image.colour.isNull()) {
        const int w = image.mask.width();
        // A mask without a colour image holds two halves of equal height, AND rows above XOR rows:
        // a 32 x 64 mask is a 32 x 32 icon.
        const int h = image.mask.height() / 2;
        if (w == s && h == s) {
            icon.mask = image.mask;
            return icon;
        }
        // The halves are scaled apart because smooth scaling of the whole mask would blend the
        // last AND row with the first XOR row.
        const QImage andRows = scaledMask(image.mask.copy(0, 0, w, h), s, s);
        const QImage xorRows = scaledMask(image.mask.copy(0, h, w, h), s, s);
        icon.mask = newMask(s, 2 * s);
        for (int y = 0; y < s; ++y) {
            setMonoRow(icon.mask, y, andRows.constScanLine(y));
            setMonoRow(icon.mask, s + y, xorRows.constScanLine(y));
        }
        return icon;
    }
    if (image.colour.size() == QSize(s, s)) {
        // These assignments share pixels with the decoded image. The non-const scanLine calls in
        // reconcile detach them, so the caller's image stays unchanged.
        icon.colour = image.colour;
        icon.mask = image.mask;
    } else {
        icon.colour = scaledColour(image.colour, image.alpha, s, s);
        icon.mask = scaledMask(image.mask, s, s);
    }
    reconcile(icon.colour, icon.mask, image.alpha);
    return icon;
}

std::optional<Icon> iconFromPicture(std::span<const char> file, const char* format,
                                    DecodeBudget& budget, int s) {
    std::optional<DecodedPicture> decoded = decodePicture(file, format, budget);
    if (!decoded)
        return {};
    const int bits = decoded->bits;
    const bool alpha = decoded->alpha;
    const QImage picture = adopt(std::move(decoded->pixels));
    if (picture.isNull())
        return {};

    Icon icon;
    icon.source.width = picture.width();
    icon.source.height = picture.height();
    icon.source.bits = bits;
    icon.source.format = IconSource::Format::Picture;

    // With s = 32, a 200 x 50 picture becomes 32 x 8. One of 1000 x 10 would round down to 32 x 0,
    // so expandedTo keeps at least one row or column to draw.
    const QSize fit = picture.size().scaled(s, s, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage scaled = scaledColour(picture, alpha, fit.width(), fit.height());
    icon.colour = QImage(s, s, QImage::Format_ARGB32);
    icon.mask = newMask(s, s);
    if (scaled.isNull() || icon.colour.isNull() || icon.mask.isNull())
        return {};
    icon.colour.fill(0);
    // The whole mask starts transparent and the loop clears it under the picture, which leaves the
    // margins transparent. A 32 x 8 fit has top = 12 and so covers rows 12 to 19.
    icon.mask.fill(1);
    const int left = (s - fit.width()) / 2;
    const int top = (s - fit.height()) / 2;
    for (int y = 0; y < fit.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(icon.colour.scanLine(top + y));
        for (int x = 0; x < fit.width(); ++x) {
            out[left + x] = in[x];
            icon.mask.setPixel(left + x, top + y, 0);
        }
    }
    // Its alpha (255 where the picture has none) is what is drawn.
    reconcile(icon.colour, icon.mask, true);
    return icon;
}

} // namespace zendrilo
