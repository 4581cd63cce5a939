#include "engine/icondecode.h"
#include "engine/imagechoice.h"

namespace zendrilo {

namespace {

// Each probe of a stored image costs a little, so that a file whose groups
// all list the same images many times ends.
constexpr std::uint64_t probeCost = 64;

} // namespace

std::optional<Icon> iconFromImages(IconImages& images, DecodeBudget& budget, size_t* chosen,
                                   int size) {
    const ImageChoice choice{
        [size](const IconSource& a, const IconSource& b) { return preferredImage(a, b, size); },
        probeCost};
    std::optional<ChosenImage> image = chooseImage(images, budget, choice);
    if (!image)
        return {};
    Icon icon = toSize(std::move(image->pixels), size);
    if (icon.mask.isNull())
        return {};
    if (chosen)
        *chosen = image->image;
    return icon;
}

std::optional<Icon> iconFromImages(const std::vector<std::span<const char>>& images,
                                   DecodeBudget& budget) {
    ImageViews views(images);
    return iconFromImages(views, budget);
}

Pixels pictureOf(const Icon& icon) {
    DecodedPixels image;
    image.colour = icon.colour;
    if (!icon.hasColour())
        image.mask = icon.mask;
    return pictureOf(std::move(image));
}

} // namespace zendrilo
