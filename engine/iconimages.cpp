/*
 * Turns an icon's stored images into one Icon by way of the engine's plain pixels. chooseImage
 * ranks and decodes the candidates, then the winner alone is converted to QImages and scaled to
 * the requested size. A QImage that can't be allocated ends in nullopt, just like data that
 * doesn't decode.
 */
#include "engine/iconpicture.h"
#include "engine/imagechoice.h"
#include "engine/imageparts.h"

namespace zendrilo {

namespace {

// Each probe of a stored image costs a little, so that a file whose groups
// all list the same images many times ends.
constexpr quint64 probeCost = 64;

std::optional<DecodedImage> decodedImage(std::optional<DecodedPixels> pixels) {
    if (!pixels)
        return {};
    DecodedImage image;
    image.alpha = pixels->alpha;
    image.source = pixels->source;
    // Null colour pixels are no failure here: they mark a black-and-white image, whose picture
    // lies in the double-height mask.
    if (!pixels->colour.isNull()) {
        image.colour = toImage(pixels->colour);
        if (image.colour.isNull())
            return {};
    }
    image.mask = newMask(pixels->mask.width, pixels->mask.height);
    if (image.mask.isNull())
        return {};
    for (int y = 0; y < pixels->mask.height; ++y)
        setMonoRow(image.mask, y, pixels->mask.row(y));
    return image;
}

} // namespace

std::optional<DecodedImage> decodeIconImage(std::span<const char> data, DecodeBudget& budget) {
    return decodedImage(decodeIconPixels(data, budget));
}

std::optional<Icon> iconFromImages(IconImages& images, DecodeBudget& budget, size_t* chosen,
                                   int size) {
    // The ranking captures size, so the preferred image can differ with the size asked for.
    const ImageChoice choice{
        [size](const IconSource& a, const IconSource& b) { return preferredImage(a, b, size); },
        probeCost};
    std::optional<ChosenImage> image = chooseImage(images, budget, choice);
    if (!image)
        return {};
    std::optional<DecodedImage> decoded = decodedImage(std::move(image->pixels));
    if (!decoded)
        return {};
    // Written after the conversion has succeeded; on a nullopt result the caller's variable keeps
    // its old value.
    if (chosen)
        *chosen = image->image;
    return toSize(*decoded, size);
}

std::optional<Icon> iconFromImages(const std::vector<std::span<const char>>& images,
                                   DecodeBudget& budget) {
    ImageViews views(images);
    return iconFromImages(views, budget);
}

} // namespace zendrilo
