#include "engine/thumbnail.h"

#include "engine/iconcontainer.h"

#include <algorithm>
#include <numeric>

namespace zendrilo {

namespace {

// Every group and every image looked at costs at least this much, so that a
// file of many tiny or broken entries runs out of budget quickly.
constexpr std::uint64_t lookCost = 4096;

int longerSide(const IconSource& image) {
    return std::max(image.width, image.height);
}

struct Candidate {
    GroupEntry entry;
    IconSource source;
};

// The images of one group that probe as sound, best for size first.
std::vector<Candidate> candidates(ByteSource& source, const std::vector<GroupEntry>& entries,
                                  DecodeBudget& budget, int size) {
    std::vector<IconSource> probed;
    std::vector<GroupEntry> kept;
    for (const GroupEntry& entry : entries) {
        if (!budget.take(lookCost))
            break;
        const std::optional<SourceBytes> head =
            source.bytes(entry.span.offset, std::min(entry.span.size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> probe = probeIconImage(*head, entry.span.size)) {
            probed.push_back(*probe);
            kept.push_back(entry);
        }
    }
    std::vector<Candidate> ordered;
    for (const size_t i : thumbnailOrder(probed, size))
        ordered.push_back({kept[i], probed[i]});
    return ordered;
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
    return w >= h ? scaledDown(picture, size, shorter(h, w))
                  : scaledDown(picture, shorter(w, h), size);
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

std::vector<size_t> thumbnailOrder(const std::vector<IconSource>& images, int size) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return servesThumbnailBetter(images[a], images[b], size);
    });
    return order;
}

Thumbnail makeThumbnail(ByteSource& source, int size) {
    Thumbnail result;
    const std::optional<IconContainer> container = parseIconContainer(source);
    if (!container || container->kind == IconContainer::Kind::Picture)
        return result;
    DecodeBudget budget(thumbnailBudget);
    for (size_t group = 0; group < container->groups.size(); ++group) {
        if (!budget.take(lookCost)) {
            result.status = Thumbnail::Status::OverBudget;
            return result;
        }
        // The first group whose images decode, as the program's icon 0; an
        // image that fails to decode gives way to the next best one.
        for (const Candidate& candidate :
             candidates(source, groupEntries(*container, source, group), budget, size)) {
            if (!budget.take(candidate.entry.span.size))
                break;
            const std::optional<SourceBytes> bytes =
                source.bytes(candidate.entry.span.offset, candidate.entry.span.size);
            if (!bytes)
                continue;
            std::optional<DecodedPixels> image = decodeIconPixels(*bytes, budget);
            if (!image)
                continue;
            result.image = fitted(pictureOf(std::move(*image)), size);
            if (result.image.isNull())
                continue;
            result.status = Thumbnail::Status::Made;
            return result;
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
