/*
 * Rebuilds icon files from images as they are stored, without encoding them again, and makes a
 * 32-bit image for an icon that came from a picture. originalLayout locates and probes the images.
 * Its result feeds originalIcon, which loads them all, and also writeIconFile, iconFileSize and
 * largestPicture, which work from the layout without loading the whole set. originalIconFile
 * chooses between loaded images and trueColourIconImage, and iconFileFromImages assembles either
 * into a file. The directory comes first and the images follow in the same order without gaps, as
 * its entries require.
 */
#include "engine/originalicon.h"

#include "engine/icodirectory.h"
#include "engine/icofile.h"
#include "engine/icondecode.h"
#include "engine/iconpicture.h"

#include <algorithm>

namespace zendrilo {

OriginalLayout originalLayout(ExtractionRun& run, quint16 index) {
    OriginalLayout layout;
    layout.type = run.storedType();
    // Probing can leave places out, so a probed image is matched to its place through its image
    // index, not through its position in the result.
    const std::vector<StoredImagePlace> places = run.storedImagePlaces(index);
    // The header as the decoder sees it, so that list --json, which reads
    // headers only, lists the same images.
    for (const ProbedImage& image : run.probedImages(places))
        layout.images.push_back({places[image.image], image.source});
    return layout;
}

OriginalIcon originalIcon(ExtractionRun& run, quint16 index) {
    const OriginalLayout layout = originalLayout(run, index);
    OriginalIcon icon;
    icon.type = layout.type;
    for (const PlacedImage& image : layout.images) {
        const StoredImagePlace& place = image.place;
        std::optional<QByteArray> bytes = run.storedImageBytes(place, 0, place.span.size);
        // An image that probed as sound but can't be read is left out. The result may thus hold
        // fewer images than the layout, or none, which originalIconFile turns into nullopt.
        if (!bytes)
            continue;
        // The directory fields come from the place and the probed values go into source beside
        // them, so a rebuilt directory repeats the stored fields even where the image's own header
        // disagrees.
        icon.images.push_back({{std::move(*bytes), place.width, place.height, place.colourCount,
                                place.planes, place.bitCount},
                               image.source});
    }
    return icon;
}

namespace {

// What is read of an image at a time while it is copied.
constexpr quint64 copyChunkBytes = quint64(1) << 20;

// The header and directory of an icon file whose images follow it without
// gaps, in the order given; the places' offsets are not looked at.
QByteArray iconDirectory(quint16 type, const std::vector<StoredImagePlace>& images,
                         qsizetype reserve = 0) {
    std::vector<IconDirectoryEntry> entries;
    for (const StoredImagePlace& image : images)
        entries.push_back({image.width, image.height, image.colourCount, image.planes,
                           image.bitCount, quint32(image.span.size)});
    const qsizetype size = qsizetype(iconDirectorySize(entries.size()));
    QByteArray bytes;
    // Reserving room for the images as well lets iconFileFromImages append them without
    // reallocating, while resize makes just the directory part of the array's length.
    bytes.reserve(size + reserve);
    bytes.resize(size);
    writeIconDirectory(bytes.data(), type, entries);
    return bytes;
}

// A new QByteArray sized for the whole file, holding its directory.
QByteArray iconFileDirectory(const OriginalIcon& icon) {
    std::vector<StoredImagePlace> entries;
    qsizetype payload = 0;
    for (const OriginalImage& image : icon.images) {
        const StoredImage& stored = image.stored;
        // The offset of 0 is a filler, since iconDirectory takes just the size from the span.
        entries.push_back({{0, quint64(stored.bytes.size())},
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
                   const std::function<void(QByteArrayView)>& write) {
    std::vector<StoredImagePlace> places;
    for (const PlacedImage& image : layout.images)
        places.push_back(image.place);
    // The directory goes out before any image is read, with sizes taken from the layout. Each
    // image must then deliver exactly that many bytes, so a failed read ends the write; skipping
    // the image would make the later offsets wrong.
    write(iconDirectory(layout.type, places));
    for (const StoredImagePlace& place : places) {
        // An image of 2.5 MiB goes out in pieces of 1, 1 and 0.5 MiB; std::min keeps the last one
        // within the span.
        for (quint64 from = 0; from < place.span.size; from += copyChunkBytes) {
            const std::optional<QByteArray> chunk =
                run.storedImageBytes(place, from, std::min(copyChunkBytes, place.span.size - from));
            if (!chunk)
                return false;
            write(*chunk);
        }
    }
    return true;
}

quint64 iconFileSize(const OriginalLayout& layout) {
    // This adds up the same directory and spans that writeIconFile hands over, so the two must
    // change together.
    quint64 size = iconDirectorySize(layout.images.size());
    for (const PlacedImage& image : layout.images)
        size += image.place.span.size;
    return size;
}

QImage largestPicture(ExtractionRun& run, const OriginalLayout& layout) {
    std::vector<StoredImagePlace> places;
    for (const PlacedImage& image : layout.images)
        places.push_back(image.place);
    // Area decides before depth: 48 x 48 at 8 bits beats 32 x 32 at 32 bits. The products are
    // 64-bit so that large sides can't overflow an int.
    const ImageChoice largest{[](const IconSource& a, const IconSource& b) {
        const qint64 areaA = qint64(a.width) * a.height;
        const qint64 areaB = qint64(b.width) * b.height;
        return areaA != areaB ? areaA > areaB : a.bits > b.bits;
    }};
    // Twice what the largest image a decoder takes costs.
    DecodeBudget budget(quint64(maxPngSide) * maxPngSide * 16);
    std::optional<ChosenImage> chosen = run.chooseImage(places, budget, largest);
    return chosen ? toImage(pictureOf(std::move(chosen->pixels))) : QImage();
}

QByteArray iconFileFromImages(const OriginalIcon& icon) {
    QByteArray bytes = iconFileDirectory(icon);
    for (const OriginalImage& image : icon.images)
        bytes.append(image.stored.bytes);
    return bytes;
}

QByteArray iconFileFromImages(OriginalIcon&& icon) {
    QByteArray bytes = iconFileDirectory(icon);
    // Each image is let go once copied, so the images and the file are
    // not both held whole.
    for (OriginalImage& image : icon.images) {
        bytes.append(image.stored.bytes);
        // This drops one reference to the bytes. Their memory is freed here only if no other
        // QByteArray shares them.
        image.stored.bytes = QByteArray();
    }
    return bytes;
}

QByteArray trueColourIconImage(const Icon& icon) {
    const QImage colour = icon.colour.convertToFormat(QImage::Format_ARGB32);
    const int w = colour.width();
    const int h = colour.height();
    // Four bytes a pixel keep each row on the four-byte boundary a DIB needs, so colour rows take
    // no padding. A 32 x 32 icon has 4096 colour bytes.
    const qsizetype colourBytes = qsizetype(w) * 4 * h;
    QByteArray bytes(iconInfoHeaderSize + colourBytes + iconRowSize(w, 1) * h, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    writeIconInfoHeader(out, w, h, 32, quint32(colourBytes), 0);
    out += iconInfoHeaderSize;
    // BGRA rows, bottom first, alpha and RGB as held.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            *out++ = uchar(qBlue(line[x]));
            *out++ = uchar(qGreen(line[x]));
            *out++ = uchar(qRed(line[x]));
            *out++ = uchar(qAlpha(line[x]));
        }
    }
    // The loop has moved out past all colour rows, so it now stands where the mask rows begin.
    writeMaskRows(out, icon.mask, w, h);
    return bytes;
}

// The copy shares its image bytes with original, which keeps its own references when the other
// overload lets go of the copy's.
std::optional<QByteArray> originalIconFile(const OriginalIcon& original, const Icon& icon) {
    return originalIconFile(OriginalIcon(original), icon);
}

std::optional<QByteArray> originalIconFile(OriginalIcon&& original, const Icon& icon) {
    // For an icon not made from a picture, the stored images alone make the file, and icon serves
    // just to tell which case applies.
    if (icon.source.format != IconSource::Format::Picture)
        return original.images.empty()
                   ? std::nullopt
                   : std::optional<QByteArray>(iconFileFromImages(std::move(original)));
    const int w = icon.width();
    const int h = icon.height();
    OriginalIcon chosen;
    // The width and height bytes hold 0 for 256.
    StoredImage image{trueColourIconImage(icon), quint8(w), quint8(h), 0, 1, 32};
    chosen.images.push_back({std::move(image), {w, h, 32, IconSource::Format::Dib}});
    return iconFileFromImages(chosen);
}

} // namespace zendrilo
