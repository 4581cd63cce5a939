#include "engine/originalicon.h"

#include "engine/icofile.h"
#include "engine/icondecode.h"
#include "engine/iconpicture.h"

#include <QtEndian>
#include <algorithm>

namespace zendrilo {

namespace {

constexpr int directoryHeaderSize = 6;
constexpr int directoryEntrySize = 16;

void append16(QByteArray& bytes, quint16 value) {
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void append32(QByteArray& bytes, quint32 value) {
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

} // namespace

OriginalLayout originalLayout(ExtractionRun& run, quint16 index) {
    OriginalLayout layout;
    layout.type = run.storedType();
    for (const StoredImagePlace& place : run.storedImagePlaces(index)) {
        // The header as the decoder sees it, so that list --json, which
        // reads headers only, lists the same images.
        const std::optional<QByteArray> head =
            run.storedImageBytes(place, 0, std::min(place.span.size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> source = probeIconImage(*head, place.span.size))
            layout.images.push_back({place, *source});
    }
    return layout;
}

OriginalIcon originalIcon(ExtractionRun& run, quint16 index) {
    const OriginalLayout layout = originalLayout(run, index);
    OriginalIcon icon;
    icon.type = layout.type;
    for (const PlacedImage& image : layout.images) {
        const StoredImagePlace& place = image.place;
        std::optional<QByteArray> bytes = run.storedImageBytes(place, 0, place.span.size);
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
constexpr quint64 copyChunkBytes = quint64(1) << 20;

// The header and directory of an icon file whose images follow it without
// gaps, in the order given; the places' offsets are not looked at.
QByteArray iconDirectory(quint16 type, const std::vector<StoredImagePlace>& images,
                         qsizetype reserve = 0) {
    const qsizetype directorySize =
        directoryHeaderSize + directoryEntrySize * qsizetype(images.size());
    QByteArray bytes;
    bytes.reserve(directorySize + reserve);
    append16(bytes, 0);
    append16(bytes, type);
    append16(bytes, quint16(images.size()));
    quint64 offset = quint64(directorySize);
    for (const StoredImagePlace& entry : images) {
        bytes.append(char(entry.width));
        bytes.append(char(entry.height));
        bytes.append(char(entry.colourCount));
        bytes.append('\0'); // reserved
        append16(bytes, entry.planes);
        append16(bytes, entry.bitCount);
        append32(bytes, quint32(entry.span.size));
        append32(bytes, quint32(offset));
        offset += entry.span.size;
    }
    return bytes;
}

// A new QByteArray sized for the whole file, holding its directory.
QByteArray iconFileDirectory(const OriginalIcon& icon) {
    std::vector<StoredImagePlace> entries;
    qsizetype payload = 0;
    for (const OriginalImage& image : icon.images) {
        const StoredImage& stored = image.stored;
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
    write(iconDirectory(layout.type, places));
    for (const StoredImagePlace& place : places) {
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
    quint64 size = directoryHeaderSize + directoryEntrySize * quint64(layout.images.size());
    for (const PlacedImage& image : layout.images)
        size += image.place.span.size;
    return size;
}

QImage largestPicture(ExtractionRun& run, const OriginalLayout& layout) {
    std::vector<const PlacedImage*> images;
    for (const PlacedImage& image : layout.images)
        images.push_back(&image);
    const auto area = [](const PlacedImage* image) {
        return qint64(image->source.width) * image->source.height;
    };
    std::stable_sort(images.begin(), images.end(), [&](const auto* a, const auto* b) {
        return area(a) != area(b) ? area(a) > area(b) : a->source.bits > b->source.bits;
    });
    // Twice what the largest image a decoder takes costs.
    DecodeBudget budget(quint64(maxPngSide) * maxPngSide * 16);
    for (const PlacedImage* image : images) {
        const StoredImagePlace& place = image->place;
        const std::optional<QByteArray> head =
            run.storedImageBytes(place, 0, std::min(place.span.size, iconImageHeadBytes));
        if (!head)
            continue;
        const quint64 needed = iconImageBytesNeeded(*head, place.span.size);
        const std::optional<QByteArray> bytes = run.storedImageBytes(place, 0, needed);
        if (!bytes)
            continue;
        std::optional<DecodedPixels> decoded = decodeIconPixels(*bytes, budget);
        if (!decoded)
            continue;
        const QImage picture = toImage(pictureOf(std::move(*decoded)));
        if (!picture.isNull())
            return picture;
    }
    return {};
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
        image.stored.bytes = QByteArray();
    }
    return bytes;
}

QByteArray trueColourIconImage(const Icon& icon) {
    const QImage colour = icon.colour.convertToFormat(QImage::Format_ARGB32);
    const int w = colour.width();
    const int h = colour.height();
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
    writeMaskRows(out, icon.mask, w, h);
    return bytes;
}

std::optional<QByteArray> originalIconFile(const OriginalIcon& original, const Icon& icon) {
    return originalIconFile(OriginalIcon(original), icon);
}

std::optional<QByteArray> originalIconFile(OriginalIcon&& original, const Icon& icon) {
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
