#include "engine/icofile.h"

#include "engine/bytewriter.h"
#include "engine/icodirectory.h"
#include "engine/palette.h"
#include "platform/io/error.h"

namespace zendrilo {

namespace {

constexpr qsizetype imageOffset = qsizetype(iconDirectorySize(1)); // 22
constexpr int colourTableSize = 16 * 4;

} // namespace

qsizetype iconRowSize(int width, int bitsPerPixel) {
    return (qsizetype(width) * bitsPerPixel + 31) / 32 * 4;
}

void writeIconInfoHeader(uchar* out, int width, int height, int bitsPerPixel, quint32 colourBytes,
                         quint32 coloursUsed) {
    ByteWriter header(out);
    header.u32(iconInfoHeaderSize);
    header.u32(quint32(width));
    header.u32(quint32(2 * height)); // colour rows and mask rows together
    header.u16(1);
    header.u16(quint16(bitsPerPixel));
    header.u32(0); // uncompressed
    header.u32(colourBytes);
    header.u32(0);
    header.u32(0);
    header.u32(coloursUsed);
    header.u32(0);
}

void writeMaskRows(uchar* out, const QImage& mask, int width, int height) {
    const qsizetype stride = iconRowSize(width, 1);
    const int maskW = qMin(width, mask.width());
    for (int y = 0; y < height; ++y) {
        const int sourceRow = height - 1 - y;
        if (sourceRow >= mask.height())
            continue;
        const uchar* line = mask.constScanLine(sourceRow);
        uchar* row = out + y * stride;
        for (int x = 0; x < maskW; ++x) {
            if (line[x >> 3] & (0x80 >> (x & 7)))
                row[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
}

QByteArray iconFileImage(const Icon& icon) {
    if (!icon.hasColour())
        throw PlatformError(QStringLiteral("Bitmap image is not valid"));

    const QImage colour = icon.colour.format() == QImage::Format_ARGB32
                              ? icon.colour
                              : icon.colour.convertToFormat(QImage::Format_ARGB32);
    // Mono keeps the pixel indices of MonoLSB; index 1 = transparent.
    const QImage mask = icon.mask.format() == QImage::Format_Mono
                            ? icon.mask
                            : icon.mask.convertToFormat(QImage::Format_Mono);
    const int w = colour.width();
    const int h = colour.height();
    const qsizetype r4 = iconRowSize(w, 4);
    const qsizetype r1 = iconRowSize(w, 1);
    const qsizetype colourBits = r4 * h;
    const qsizetype maskBits = r1 * h;
    const qsizetype imageSize = iconInfoHeaderSize + colourTableSize + colourBits + maskBits;

    // Zero-filled, so the padding at the end of every row is zero.
    QByteArray bytes(imageOffset + imageSize, '\0');
    // The directory entry as the platform's own writer leaves it: the colour
    // word holds planes x bits (4), planes and bit count stay 0.
    const IconDirectoryEntry entry{quint8(w), quint8(h), 4, 0, 0, quint32(imageSize)};
    writeIconDirectory(bytes.data(), 1, {&entry, 1});
    ByteWriter out(bytes.data() + imageOffset);

    writeIconInfoHeader(out.here(), w, h, 4, quint32(colourBits), 16);
    out.skip(iconInfoHeaderSize);

    for (QRgb c : iconPalette) {
        out.u8(quint8(qBlue(c)));
        out.u8(quint8(qGreen(c)));
        out.u8(quint8(qRed(c)));
        out.u8(0);
    }

    // Colour rows bottom first, the left pixel in the high nibble. Icons
    // have few distinct colours, so the last match is worth remembering.
    uchar* colourRows = out.here();
    QRgb lastRgb = 0xFFFFFFFF; // no 24-bit colour matches this
    int lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(colour.constScanLine(h - 1 - y));
        uchar* row = colourRows + y * r4;
        for (int x = 0; x < w; ++x) {
            const QRgb rgb = line[x] & 0xFFFFFF;
            if (rgb != lastRgb) {
                lastRgb = rgb;
                lastIndex = nearestPaletteIndex(rgb);
            }
            row[x / 2] |= (x % 2 == 0) ? uchar(lastIndex << 4) : uchar(lastIndex);
        }
    }
    out.skip(colourBits);

    writeMaskRows(out.here(), mask, w, h);
    return bytes;
}

} // namespace zendrilo
