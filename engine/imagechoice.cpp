#include "engine/iconpicture.h"
#include "engine/imageparts.h"

namespace zendrilo {

namespace {

// Each probe of a stored image costs a little, so that a file whose groups
// all list the same images many times ends.
constexpr quint64 probeCost = 64;

// The image library's complaints go to Qt's log, which each program shows or
// drops. Every program that decodes through Qt links this file.
const bool imageLibraryMessagesLogged = [] {
    setImageLibraryMessages([](const char* message) { qWarning("%s", message); });
    return true;
}();

} // namespace

std::optional<DecodedImage> decodeIconImage(std::span<const char> data, DecodeBudget& budget) {
    std::optional<DecodedPixels> pixels = decodeIconPixels(data, budget);
    if (!pixels)
        return {};
    DecodedImage image;
    image.alpha = pixels->alpha;
    image.source = pixels->source;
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

// The image choice rule, as the shell picks an image for its standard size of
// 32 x 32 on a 32-bit display (or for the size asked, on a denser screen). Among one icon's images
// whose data decode, with width, height and depth taken from each image's own data (a DIB's header:
// width, height / 2, bit count; a PNG's IHDR, depth 32), never from the
// directory entry, which is often wrong:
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

std::optional<Icon> iconFromImages(IconImages& images, DecodeBudget& budget, size_t* chosen,
                                   int size) {
    struct Candidate {
        size_t image;
        IconSource source;
        quint64 length; // what decoding it reads
    };
    std::vector<Candidate> candidates;
    candidates.reserve(images.count());
    for (size_t i = 0; i < images.count(); ++i) {
        if (!budget.take(probeCost))
            break;
        const quint64 size = images.size(i);
        const std::optional<SourceBytes> head =
            images.read(i, std::min<quint64>(size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> source = probeIconImage(*head, size))
            candidates.push_back({i, *source, iconImageBytesNeeded(*head, size)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [size](const Candidate& a, const Candidate& b) {
                         return preferredImage(a.source, b.source, size);
                     });
    // An image whose header looks right may still fail to decode (or be cut
    // short since); the next best one then stands in.
    for (const Candidate& candidate : candidates) {
        const std::optional<SourceBytes> data = images.read(candidate.image, candidate.length);
        if (!data)
            continue;
        if (const std::optional<DecodedImage> image = decodeIconImage(*data, budget)) {
            if (chosen)
                *chosen = candidate.image;
            return toSize(*image, size);
        }
    }
    return {};
}

std::optional<Icon> iconFromImages(const std::vector<std::span<const char>>& images,
                                   DecodeBudget& budget) {
    class Views : public IconImages {
    public:
        explicit Views(const std::vector<std::span<const char>>& views) : views_(views) {}
        size_t count() const override { return views_.size(); }
        quint64 size(size_t image) const override { return quint64(views_[image].size()); }
        std::optional<SourceBytes> read(size_t image, quint64 length) override {
            return SourceBytes(views_[image].first(size_t(length)));
        }

    private:
        const std::vector<std::span<const char>>& views_;
    };
    Views views(images);
    return iconFromImages(views, budget);
}

} // namespace zendrilo
