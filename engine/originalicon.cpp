/*
 * Turns an icon found in a container into a standalone icon file, held whole in memory or handed
 * out in pieces, and hashes that file. A layout is taken first from the image headers alone, and
 * the image bytes are read through the run only afterwards, so a read can still fail once a layout
 * exists. Both routes build their directory with the same helper, which places the images behind
 * it in order. An icon made from a picture has no stored images and gets a single 32-bit image
 * built from its pixels.
 */
#include "engine/originalicon.h"

#include "engine/icodirectory.h"
#include "engine/icofile.h"
#include "engine/icondecode.h"

#include <algorithm>

namespace zendrilo {

// Each probed image carries its index into places, so a rejected entry leaves no hole: if the
// second of three is refused, the layout holds places[0] and places[2], still in directory order.
OriginalLayout originalLayout(ExtractionRun& run, std::uint16_t index, Counted counted) {
    OriginalLayout layout;
    layout.type = run.storedType();
    const std::vector<StoredImagePlace> places = counted == Counted::ByLayout
                                                     ? run.storedImagePlaces(index)
                                                     : run.uncountedImagePlaces(index);
    // Only images whose heads the decoder takes: what is copied, hashed and
    // listed is the same set.
    for (const ProbedImage& image : run.probedImages(places))
        layout.images.push_back({places[image.image], image.source});
    return layout;
}

// An image whose bytes can't be read is skipped rather than failing the icon. That is sound here
// because the directory is built later, from the images that were read; writeIconFile has already
// sent its directory and must give up instead.
OriginalIcon originalIcon(ExtractionRun& run, std::uint16_t index) {
    const OriginalLayout layout = originalLayout(run, index);
    OriginalIcon icon;
    icon.type = layout.type;
    for (const PlacedImage& image : layout.images) {
        const StoredImagePlace& place = image.place;
        std::optional<std::vector<char>> bytes = run.storedImageBytes(place, 0, place.span.size);
        if (!bytes)
            continue;
        icon.images.push_back({{std::move(*bytes), place.width, place.height, place.colourCount,
                                place.planes, place.bitCount},
                               image.source});
    }
    return icon;
}

namespace {

// What is read of an image at a time while it is copied.
constexpr std::uint64_t copyChunkBytes = std::uint64_t(1) << 20;

// The header and directory of an icon file whose images follow it without
// gaps, in the order given; the places' offsets are not looked at.
std::vector<char> iconDirectory(std::uint16_t type, const std::vector<StoredImagePlace>& images,
                                size_t reserve = 0) {
    std::vector<IconDirectoryEntry> entries;
    for (const StoredImagePlace& image : images)
        entries.push_back({image.width, image.height, image.colourCount, image.planes,
                           image.bitCount, std::uint32_t(image.span.size)});
    const size_t size = iconDirectorySize(entries.size());
    std::vector<char> bytes;
    // Reserving room for the images as well lets the caller append them without the buffer being
    // reallocated and copied. Only the directory's part is given a size, so appended bytes start
    // right after it.
    bytes.reserve(size + reserve);
    bytes.resize(size);
    writeIconDirectory(bytes.data(), type, entries);
    return bytes;
}

// A new buffer sized for the whole file, holding its directory.
std::vector<char> iconFileDirectory(const OriginalIcon& icon) {
    std::vector<StoredImagePlace> entries;
    size_t payload = 0;
    for (const OriginalImage& image : icon.images) {
        const StoredImage& stored = image.stored;
        // The offset is a placeholder 0: iconDirectory takes only the size from a span.
        entries.push_back({{0, std::uint64_t(stored.bytes.size())},
                           stored.width,
                           stored.height,
                           stored.colourCount,
                           stored.planes,
                           stored.bitCount});
        payload += stored.bytes.size();
    }
    return iconDirectory(icon.type, entries, payload);
}

} // namespace

bool writeIconFile(ExtractionRun& run, const OriginalLayout& layout,
                   const std::function<void(std::span<const char>)>& write) {
    std::vector<StoredImagePlace> places;
    for (const PlacedImage& image : layout.images)
        places.push_back(image.place);
    write(iconDirectory(layout.type, places));
    for (const StoredImagePlace& place : places) {
        for (std::uint64_t from = 0; from < place.span.size; from += copyChunkBytes) {
            const std::optional<std::vector<char>> chunk =
                run.storedImageBytes(place, from, std::min(copyChunkBytes, place.span.size - from));
            if (!chunk)
                return false;
            write(*chunk);
        }
    }
    return true;
}

// Must stay in step with what writeIconFile sends, since OriginalDigests counts this figure before
// reading: images of 1128 and 4264 bytes give 5392 plus the directory.
std::uint64_t iconFileSize(const OriginalLayout& layout) {
    std::uint64_t size = iconDirectorySize(layout.images.size());
    for (const PlacedImage& image : layout.images)
        size += image.place.span.size;
    return size;
}

bool writeOriginalIcon(ExtractionRun& run, const OriginalLayout& layout, const Icon& icon,
                       const std::function<void(std::span<const char>)>& write) {
    if (icon.source.format == IconSource::Format::Picture) {
        // The dereference relies on originalIconFile giving a value for each picture; the empty
        // original is not looked at on that path.
        write(*originalIconFile({}, icon));
        return true;
    }
    // An empty layout fails before anything is written, so no directory without entries goes out.
    return !layout.images.empty() && writeIconFile(run, layout, write);
}

namespace {

// Compares where the images lie, not their bytes, so it is meaningful only between layouts of one
// run. The probed source is left out because it never reaches the file. Lists of different lengths
// compare unequal.
bool sameLayout(const OriginalLayout& a, const OriginalLayout& b) {
    // Every field of an entry goes into the file's directory.
    const auto sameEntry = [](const PlacedImage& x, const PlacedImage& y) {
        const StoredImagePlace& p = x.place;
        const StoredImagePlace& q = y.place;
        return p.span == q.span && p.width == q.width && p.height == q.height &&
               p.colourCount == q.colourCount && p.planes == q.planes && p.bitCount == q.bitCount;
    };
    return a.type == b.type && std::equal(a.images.begin(), a.images.end(), b.images.begin(),
                                          b.images.end(), sameEntry);
}

} // namespace

std::optional<Sha256::Digest> OriginalDigests::of(ExtractionRun& run, const OriginalLayout& layout,
                                                  const Icon& icon) {
    const bool picture = icon.source.format == IconSource::Format::Picture;
    // Tested before the count, so a repeat costs nothing against the cap.
    if (!picture && previous_ && sameLayout(layout, *previous_))
        return previousDigest_;
    // A picture's icon is made, small, and not stored: nothing to count.
    if (!picture && !run.countStoredBytes(iconFileSize(layout)))
        return std::nullopt;
    Sha256 hash;
    if (!writeOriginalIcon(run, layout, icon,
                           [&hash](std::span<const char> bytes) { hash.add(bytes); }))
        return std::nullopt;
    const Sha256::Digest digest = hash.finish();
    // Remembered only after a full read, and a picture leaves the memory alone: for icons A,
    // picture, A the second A reuses its digest, while for A, B, A it is read again.
    if (!picture) {
        previous_ = layout;
        previousDigest_ = digest;
    }
    return digest;
}

Pixels largestPicture(ExtractionRun& run, const OriginalLayout& layout) {
    std::vector<StoredImagePlace> places;
    for (const PlacedImage& image : layout.images)
        places.push_back(image.place);
    // Area decides before depth: 48x48 at 8 bits (2304) beats 32x32 at 32 bits (1024). The product
    // is widened to 64 bits before multiplying.
    const ImageChoice largest{[](const IconSource& a, const IconSource& b) {
        const std::int64_t areaA = std::int64_t(a.width) * a.height;
        const std::int64_t areaB = std::int64_t(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bits > b.bits;
    }};
    // Twice what the largest image a decoder takes costs.
    DecodeBudget budget(std::uint64_t(maxPngSide) * maxPngSide * 16);
    std::optional<ChosenImage> chosen = run.chooseImage(places, budget, largest);
    return chosen ? pictureOf(std::move(chosen->pixels)) : Pixels();
}

std::vector<char> iconFileFromImages(const OriginalIcon& icon) {
    std::vector<char> bytes = iconFileDirectory(icon);
    for (const OriginalImage& image : icon.images)
        bytes.insert(bytes.end(), image.stored.bytes.begin(), image.stored.bytes.end());
    return bytes;
}

std::vector<char> iconFileFromImages(OriginalIcon&& icon) {
    std::vector<char> bytes = iconFileDirectory(icon);
    // Each image is let go once copied, so the images and the file are
    // not both held whole.
    for (OriginalImage& image : icon.images) {
        bytes.insert(bytes.end(), image.stored.bytes.begin(), image.stored.bytes.end());
        // Assigning a new vector gives the storage back; clear() would keep its capacity.
        image.stored.bytes = std::vector<char>();
    }
    return bytes;
}

std::vector<char> trueColourIconImage(const Icon& icon) {
    const Pixels& colour = icon.colour;
    const int w = colour.width;
    const int h = colour.height;
    const std::ptrdiff_t colourBytes = std::ptrdiff_t(w) * 4 * h;
    // Header, colour rows, then one-bit mask rows padded to four bytes: a 32x32 icon takes 40 +
    // 4096 + 128 = 4264 bytes.
    std::vector<char> bytes(size_t(iconInfoHeaderSize + colourBytes + iconRowSize(w, 1) * h), '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    writeIconInfoHeader(out, w, h, 32, std::uint32_t(colourBytes), 0);
    out += iconInfoHeaderSize;
    // BGRA rows, bottom first, alpha and RGB as held.
    for (int y = h - 1; y >= 0; --y) {
        const std::uint32_t* line = colour.row(y);
        // Shifting the bytes out one by one gives the same order whatever the machine's
        // endianness.
        for (int x = 0; x < w; ++x) {
            *out++ = (unsigned char)(line[x]);
            *out++ = (unsigned char)(line[x] >> 8);
            *out++ = (unsigned char)(line[x] >> 16);
            *out++ = (unsigned char)(line[x] >> 24);
        }
    }
    // By now out stands just past the last colour row, where the mask belongs.
    writeMaskRows(out, icon.mask, w, h);
    return bytes;
}

// Works on a copy, since the other overload empties the images it is given.
std::optional<std::vector<char>> originalIconFile(const OriginalIcon& original, const Icon& icon) {
    return originalIconFile(OriginalIcon(original), icon);
}

std::optional<std::vector<char>> originalIconFile(OriginalIcon&& original, const Icon& icon) {
    if (icon.source.format != IconSource::Format::Picture)
        return original.images.empty()
                   ? std::nullopt
                   : std::optional<std::vector<char>>(iconFileFromImages(std::move(original)));
    const int w = icon.width();
    const int h = icon.height();
    OriginalIcon chosen;
    // The width and height bytes hold 0 for 256.
    StoredImage image{trueColourIconImage(icon), std::uint8_t(w), std::uint8_t(h), 0, 1, 32};
    chosen.images.push_back({std::move(image), {w, h, 32, IconSource::Format::Dib}});
    return iconFileFromImages(chosen);
}

} // namespace zendrilo
