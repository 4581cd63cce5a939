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

namespace {

// What a group's images are read in pieces for: each image's head, and the
// whole of a small one, which is the one a 32 x 32 icon is usually made of.
// Heads and small images that lie at most gapBytes apart share one read, of
// at most pieceBytes: no more than the heads of a full group (256 images of
// 256 bytes) would cost apart.
constexpr std::uint64_t wholeImageBytes = 8 * 1024;
constexpr std::uint64_t gapBytes = 4 * 1024;
constexpr std::uint64_t pieceBytes = 64 * 1024;

std::uint64_t bytesWanted(const GroupEntry& entry) {
    return entry.span.size <= wholeImageBytes ? entry.span.size
                                              : std::min(entry.span.size, iconImageHeadBytes);
}

} // namespace

void GroupImages::readPieces() {
    std::vector<size_t> order(entries_.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return entries_[a].span.offset < entries_[b].span.offset;
    });
    for (size_t i = 0; i < order.size();) {
        const GroupEntry& first = entries_[order[i]];
        const std::uint64_t start = first.span.offset;
        std::uint64_t end = start + bytesWanted(first);
        // What choosing reads in any case: the heads.
        std::uint64_t heads = std::min(first.span.size, iconImageHeadBytes);
        size_t next = i + 1;
        for (; next < order.size(); ++next) {
            const GroupEntry& entry = entries_[order[next]];
            const std::uint64_t entryEnd = entry.span.offset + bytesWanted(entry);
            if (entry.span.offset > end + gapBytes || std::max(end, entryEnd) - start > pieceBytes)
                break;
            end = std::max(end, entryEnd);
            heads += std::min(entry.span.size, iconImageHeadBytes);
        }
        // One image alone is read when asked for, as it would be anyway. A
        // file cut short under us may still hold what is asked for later.
        if (next - i > 1 && source_.spendReadAhead((end - start) - std::min(end - start, heads)))
            if (std::optional<SourceBytes> bytes = source_.bytes(start, end - start))
                pieces_.push_back({start, std::move(*bytes)});
        i = next;
    }
}

std::optional<SourceBytes> GroupImages::read(size_t image, std::uint64_t length) {
    if (!piecesRead_) {
        piecesRead_ = true;
        if (source_.fromFile())
            readPieces();
    }
    const std::uint64_t offset = entries_[image].span.offset;
    for (const Piece& piece : pieces_) {
        if (offset < piece.start || offset - piece.start + length > piece.bytes.size())
            continue;
        auto out = std::make_unique_for_overwrite<char[]>(size_t(length));
        std::memcpy(out.get(), piece.bytes.data() + (offset - piece.start), size_t(length));
        return SourceBytes(std::move(out), size_t(length));
    }
    return source_.bytes(offset, length);
}

} // namespace zendrilo
