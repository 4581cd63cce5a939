#include "engine/originalicon.h"

#include "engine/iconpicture.h"

#include <QtEndian>

namespace zendrilo {

namespace {

constexpr int directoryHeaderSize = 6;
constexpr int directoryEntrySize = 16;
constexpr int dibHeaderSize = 40;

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

QByteArray iconFileFromImages(const StoredIcon& icon) {
    qsizetype payload = 0;
    for (const StoredImage& image : icon.images)
        payload += image.data.size();
    const qsizetype directorySize =
        directoryHeaderSize + directoryEntrySize * qsizetype(icon.images.size());
    QByteArray bytes;
    bytes.reserve(directorySize + payload);
    append16(bytes, 0);
    append16(bytes, icon.type);
    append16(bytes, quint16(icon.images.size()));
    quint64 offset = quint64(directorySize);
    for (const StoredImage& image : icon.images) {
        const DirectoryEntry& entry = image.entry;
        bytes.append(char(entry.width));
        bytes.append(char(entry.height));
        bytes.append(char(entry.colourCount));
        bytes.append(char(entry.reserved));
        append16(bytes, entry.planes);
        append16(bytes, entry.bitCount);
        append32(bytes, quint32(image.data.size()));
        append32(bytes, quint32(offset));
        offset += quint64(image.data.size());
    }
    for (const StoredImage& image : icon.images)
        bytes.append(image.data);
    return bytes;
}

QByteArray trueColourIconImage(const Icon& icon) {
    // A black-and-white icon has no colour image; its picture stands in, its
    // transparent pixels masked.
    const QImage colour = icon.hasColour() ? icon.colour : iconPicture(icon);
    const int w = colour.width();
    const int h = colour.height();
    auto masked = [&](int x, int y) {
        return icon.hasColour() ? icon.mask.pixelIndex(x, y) == 1 : qAlpha(colour.pixel(x, y)) == 0;
    };
    const int andStride = (w + 31) / 32 * 4;

    QByteArray bytes;
    bytes.reserve(dibHeaderSize + (w * 4 + andStride) * h);
    append32(bytes, dibHeaderSize);
    append32(bytes, quint32(w));
    append32(bytes, quint32(2 * h));
    append16(bytes, 1);  // planes
    append16(bytes, 32); // bits per pixel
    append32(bytes, 0);  // uncompressed
    append32(bytes, quint32(w * 4 * h));
    append32(bytes, 0);
    append32(bytes, 0);
    append32(bytes, 0);
    append32(bytes, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const QRgb pixel = colour.pixel(x, y);
            bytes.append(char(qBlue(pixel)));
            bytes.append(char(qGreen(pixel)));
            bytes.append(char(qRed(pixel)));
            bytes.append(char(qAlpha(pixel)));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x)
            if (masked(x, y))
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        bytes.append(row);
    }
    return bytes;
}

QByteArray originalIconFile(const StoredIcon& stored, const Icon& icon) {
    const bool picture = stored.images.size() == 1 &&
                         stored.images.front().source.format == IconSource::Format::Picture;
    if (!picture)
        return iconFileFromImages(stored);
    const int w = icon.width();
    const int h = icon.height();
    StoredIcon chosen;
    // The width and height bytes hold 0 for 256.
    chosen.images.push_back({{quint8(w), quint8(h), 0, 0, 1, 32},
                             {w, h, 32, IconSource::Format::Dib},
                             trueColourIconImage(icon)});
    return iconFileFromImages(chosen);
}

} // namespace zendrilo
