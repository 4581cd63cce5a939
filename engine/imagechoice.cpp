#include "engine/imagechoice.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace zendrilo {

// The image choice rule, as the shell picks an image for its standard size of
// 32 x 32 on a 32-bit display (or for the size asked, on a denser screen).
// Among one icon's images whose data decode, with width, height and depth
// taken from each image's own data (a DIB's header: width, height / 2, bit
// count; a PNG's IHDR, depth 32), never from the directory entry, which is
// often wrong:
//   1. the smallest |w - size| + |h - size|;
//   2. on a tie, the larger image (w x h), because scaling down looks better
//      than scaling up;
//   3. then the deepest;
//   4. then the first in directory order (the caller's stable sort).
bool preferredImage(const IconSource& a, const IconSource& b, int size) {
    auto distance = [size](const IconSource& s) {
        return std::abs(s.width - size) + std::abs(s.height - size);
    };
    if (distance(a) != distance(b))
        return distance(a) < distance(b);
    if (a.width * a.height != b.width * b.height)
        return a.width * a.height > b.width * b.height;
    return a.bits > b.bits;
}

std::vector<ProbedImage> probeImages(IconImages& images, DecodeBudget* budget,
                                     std::uint64_t lookCost) {
    std::vector<ProbedImage> probed;
    probed.reserve(images.count());
    for (size_t i = 0; i < images.count(); ++i) {
        if (budget && !budget->take(lookCost))
            break;
        const std::uint64_t size = images.size(i);
        const std::optional<SourceBytes> head =
            images.read(i, std::min<std::uint64_t>(size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> source = probeIconImage(*head, size))
            probed.push_back({i, *source, iconImageBytesNeeded(*head, size)});
    }
    return probed;
}

std::vector<size_t> imageOrder(const std::vector<IconSource>& images, const ImageRule& better) {
    std::vector<size_t> order(images.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return better(images[a], images[b]); });
    return order;
}

std::optional<ChosenImage> chooseImage(IconImages& images, DecodeBudget& budget,
                                       const ImageChoice& choice) {
    const std::vector<ProbedImage> candidates = probeImages(images, &budget, choice.lookCost);
    std::vector<IconSource> sources;
    for (const ProbedImage& candidate : candidates)
        sources.push_back(candidate.source);
    for (const size_t i : imageOrder(sources, choice.better)) {
        const ProbedImage& candidate = candidates[i];
        if (choice.payReads && !budget.take(candidate.length))
            break;
        const std::optional<SourceBytes> data = images.read(candidate.image, candidate.length);
        if (!data)
            continue;
        if (std::optional<DecodedPixels> pixels = decodeIconPixels(*data, budget))
            return ChosenImage{candidate.image, std::move(*pixels)};
    }
    return std::nullopt;
}

} // namespace zendrilo
