#include "engine/icondecode.h"
#include "engine/picturedecode.h"

#include <algorithm>
#include <cstdint>

namespace zendrilo {

namespace {

// Without alpha data the RGB under masked pixels is scaled as it is, so that
// the edges of the drawn part keep their colour.
Pixels scaledColour(Pixels colour, bool alpha, int width, int height) {
    if (!alpha)
        for (std::uint32_t& pixel : colour.argb)
            pixel |= 0xFF000000;
    return scaled(colour, width, height);
}

void reconcile(Pixels& colour, MaskBits& mask, bool alphaUsed) {
    for (int y = 0; y < colour.height; ++y)
        reconcileRow(colour.row(y), mask.row(y), colour.width, alphaUsed);
}

// width x height scaled to fit into side x side with its aspect kept, the
// shorter side truncated, never below one pixel.
std::pair<int, int> fitInto(int width, int height, int side) {
    const std::int64_t across = std::int64_t(side) * width / height;
    if (across <= side)
        return {std::max<int>(1, int(across)), side};
    return {side, std::max<int>(1, int(std::int64_t(side) * height / width))};
}

} // namespace

Icon toStandardSize(DecodedPixels image) {
    return toSize(std::move(image), standardIconSize);
}

Icon toSize(DecodedPixels image, int s) {
    Icon icon;
    icon.source = image.source;
    if (image.colour.isNull()) {
        const int w = image.mask.width;
        const int h = image.mask.height / 2;
        if (w == s && h == s) {
            icon.mask = std::move(image.mask);
            return icon;
        }
        const MaskBits andRows = scaledMask(image.mask, 0, h, s, s);
        const MaskBits xorRows = scaledMask(image.mask, h, h, s, s);
        icon.mask = newMaskBits(s, 2 * s);
        if (andRows.isNull() || xorRows.isNull() || icon.mask.isNull())
            return {};
        for (int y = 0; y < s; ++y) {
            copyMonoRow(icon.mask.row(y), andRows.row(y), s);
            copyMonoRow(icon.mask.row(s + y), xorRows.row(y), s);
        }
        return icon;
    }
    // The decoder has reconciled an image of the size already.
    if (image.colour.width == s && image.colour.height == s) {
        icon.colour = std::move(image.colour);
        icon.mask = std::move(image.mask);
        return icon;
    }
    icon.colour = scaledColour(std::move(image.colour), image.alpha, s, s);
    icon.mask = scaledMask(image.mask, 0, image.mask.height, s, s);
    if (icon.colour.isNull() || icon.mask.isNull())
        return {};
    reconcile(icon.colour, icon.mask, image.alpha);
    return icon;
}

std::optional<Icon> iconFromPicture(std::span<const char> file, const char* format,
                                    DecodeBudget& budget, int s) {
    std::optional<DecodedPicture> decoded = decodePicture(file, format, budget);
    if (!decoded)
        return {};
    Icon icon;
    icon.source.width = decoded->pixels.width;
    icon.source.height = decoded->pixels.height;
    icon.source.bits = decoded->bits;
    icon.source.format = IconSource::Format::Picture;

    const auto [fitWidth, fitHeight] = fitInto(decoded->pixels.width, decoded->pixels.height, s);
    const Pixels picture =
        scaledColour(std::move(decoded->pixels), decoded->alpha, fitWidth, fitHeight);
    icon.colour = newPixels(s, s);
    icon.mask = newMaskBits(s, s);
    if (picture.isNull() || icon.colour.isNull() || icon.mask.isNull())
        return {};
    const int left = (s - fitWidth) / 2;
    const int top = (s - fitHeight) / 2;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x)
            icon.mask.setTransparent(
                x, y, y < top || y >= top + fitHeight || x < left || x >= left + fitWidth);
    for (int y = 0; y < fitHeight; ++y)
        std::copy_n(picture.row(y), fitWidth, icon.colour.row(top + y) + left);
    // Its alpha (255 where the picture has none) is what is drawn.
    reconcile(icon.colour, icon.mask, true);
    return icon;
}

} // namespace zendrilo
