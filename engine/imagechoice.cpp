#include "engine/imagechoice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The most a group's images are read in one piece: no more than the heads
// of a full group (256 images of 256 bytes) would cost apart.
constexpr std::uint64_t togetherBytes = 64 * 1024;

std::optional<SourceBytes> GroupImages::read(size_t image, std::uint64_t length) {
    const ByteSpan& span = entries_[image].span;
    if (!triedTogether_) {
        triedTogether_ = true;
        if (source_.fromFile() && !entries_.empty()) {
            std::uint64_t start = span.offset;
            std::uint64_t end = span.offset + span.size;
            for (const GroupEntry& entry : entries_) {
                start = std::min(start, entry.span.offset);
                end = std::max(end, entry.span.offset + entry.span.size);
            }
            // A file cut short under us may still hold the piece asked for.
            if (end - start <= togetherBytes) {
                together_ = source_.bytes(start, end - start);
                togetherStart_ = start;
            }
        }
    }
    if (together_ && span.offset >= togetherStart_ &&
        span.offset - togetherStart_ + length <= together_->size()) {
        auto out = std::make_unique_for_overwrite<char[]>(size_t(length));
        std::memcpy(out.get(), together_->data() + (span.offset - togetherStart_), size_t(length));
        return SourceBytes(std::move(out), size_t(length));
    }
    return source_.bytes(span.offset, length);
}

} // namespace zendrilo
