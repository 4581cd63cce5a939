#include "engine/thumbnail.h"

#include "engine/iconcontainer.h"
#include "engine/imagechoice.h"

#include <algorithm>

namespace zendrilo {

namespace {

// Every group and every image looked at costs at least this much, so that a
// file of many tiny or broken entries runs out of budget quickly.
constexpr std::uint64_t lookCost = 4096;

int longerSide(const IconSource& image) {
    return std::max(image.width, image.height);
}

Pixels fitted(Pixels picture, int size) {
    const int w = picture.width;
    const int h = picture.height;
    if (std::max(w, h) <= size)
        return picture;
    // The longer side becomes size, the other keeps the aspect, rounded.
    const auto shorter = [&](int side, int longer) {
        return std::max(1,
                        int((std::int64_t(side) * size * 2 + longer) / (2 * std::int64_t(longer))));
    };
    return w >= h ? scaled(picture, size, shorter(h, w)) : scaled(picture, shorter(w, h), size);
}

} // namespace

bool servesThumbnailBetter(const IconSource& a, const IconSource& b, int size) {
    const int sideA = longerSide(a);
    const int sideB = longerSide(b);
    const bool servesA = sideA >= size;
    const bool servesB = sideB >= size;
    if (servesA != servesB)
        return servesA;
    if (sideA != sideB)
        return servesA ? sideA < sideB : sideA > sideB;
    if (a.width * a.height != b.width * b.height)
        return a.width * a.height > b.width * b.height;
    return a.bits > b.bits;
}

Thumbnail makeThumbnail(ByteSource& source, int size) {
    Thumbnail result;
    const std::optional<IconContainer> container = parseIconContainer(source);
    if (!container || container->kind == IconContainer::Kind::Picture)
        return result;
    DecodeBudget budget(thumbnailBudget);
    const ImageChoice choice{[size](const IconSource& a, const IconSource& b) {
                                 return servesThumbnailBetter(a, b, size);
                             },
                             lookCost, true};
    for (size_t group = 0; group < container->groups.size(); ++group) {
        if (!budget.take(lookCost)) {
            result.status = Thumbnail::Status::OverBudget;
            return result;
        }
        // The first group whose images decode, as the program's icon 0.
        const std::vector<GroupEntry> entries = groupEntries(*container, source, group);
        GroupImages images(source, entries);
        if (std::optional<ChosenImage> chosen = chooseImage(images, budget, choice)) {
            result.image = fitted(pictureOf(std::move(chosen->pixels)), size);
            if (!result.image.isNull()) {
                result.status = Thumbnail::Status::Made;
                return result;
            }
        }
        if (budget.exhausted()) {
            result.status = Thumbnail::Status::OverBudget;
            return result;
        }
    }
    return result;
}

std::optional<std::vector<char>> thumbnailPng(const Pixels& image) {
    // zlib's fastest level: half the time of its default for a sixth more
    // bytes, and a thumbnailer is waited for.
    return encodePng(image, 1);
}

Thumbnail makeThumbnail(std::span<const char> bytes, int size) {
    ByteSource source(bytes);
    return makeThumbnail(source, size);
}

} // namespace zendrilo
