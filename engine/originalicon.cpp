#include "engine/originalicon.h"

#include "engine/icofile.h"
#include "engine/icondecode.h"

#include <QtEndian>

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

OriginalIcon originalIcon(ExtractionRun& run, quint16 index) {
    OriginalIcon icon;
    icon.type = run.storedType();
    for (StoredImage& stored : run.storedImages(index)) {
        // The header as the decoder sees it, so that list --json, which
        // reads headers only, lists the same images.
        const QByteArrayView data(stored.bytes);
        const QByteArrayView head =
            data.first(std::min(data.size(), qsizetype(iconImageHeadBytes)));
        if (const std::optional<IconSource> source = probeIconImage(head, quint64(data.size())))
            icon.images.push_back({std::move(stored), *source});
    }
    return icon;
}

namespace {

// A new QByteArray sized for the whole file, holding its directory.
QByteArray iconFileDirectory(const OriginalIcon& icon) {
    qsizetype payload = 0;
    for (const OriginalImage& image : icon.images)
        payload += image.stored.bytes.size();
    const qsizetype directorySize =
        directoryHeaderSize + directoryEntrySize * qsizetype(icon.images.size());
    QByteArray bytes;
    bytes.reserve(directorySize + payload);
    append16(bytes, 0);
    append16(bytes, icon.type);
    append16(bytes, quint16(icon.images.size()));
    quint64 offset = quint64(directorySize);
    for (const OriginalImage& image : icon.images) {
        const StoredImage& entry = image.stored;
        bytes.append(char(entry.width));
        bytes.append(char(entry.height));
        bytes.append(char(entry.colourCount));
        bytes.append('\0'); // reserved
        append16(bytes, entry.planes);
        append16(bytes, entry.bitCount);
        append32(bytes, quint32(entry.bytes.size()));
        append32(bytes, quint32(offset));
        offset += quint64(entry.bytes.size());
    }
    return bytes;
}

} // namespace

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
