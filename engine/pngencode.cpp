#include "engine/pixelparts.h"

#include <QtEndian>
#include <zlib.h>

namespace zendrilo {

namespace {

void appendBe32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char* type, QByteArrayView data) {
    appendBe32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(out.constData() + start);
    appendBe32(out, quint32(crc32(crc32(0, nullptr, 0), checked, uInt(out.size() - start))));
}

} // namespace

std::optional<QByteArray> encodePng(const Pixels& pixels, int level) {
    if (pixels.isNull())
        return std::nullopt;
    const size_t stride = size_t(pixels.width) * 4 + 1;
    // Each row behind PNG's "Sub" filter byte: every byte less the one a
    // pixel to its left, which zlib's fast levels pack far better than the
    // bytes as they are.
    QByteArray raw(qsizetype(stride * size_t(pixels.height)), Qt::Uninitialized);
    for (int y = 0; y < pixels.height; ++y) {
        auto* out = reinterpret_cast<uchar*>(raw.data()) + size_t(y) * stride;
        *out++ = 1;
        const quint32* in = pixels.row(y);
        quint32 left = 0;
        for (int x = 0; x < pixels.width; ++x) {
            const quint32 p = in[x];
            *out++ = uchar((p >> 16) - (left >> 16));
            *out++ = uchar((p >> 8) - (left >> 8));
            *out++ = uchar(p - left);
            *out++ = uchar((p >> 24) - (left >> 24));
            left = p;
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()),
                  level) != Z_OK)
        return std::nullopt;
    packed.truncate(qsizetype(packedSize));

    QByteArray header;
    appendBe32(header, quint32(pixels.width));
    appendBe32(header, quint32(pixels.height));
    // 8 bits a sample, RGBA, deflate, adaptive filtering, not interlaced.
    header.append("\x08\x06\x00\x00\x00", 5);
    QByteArray png(pngSignature.data(), pngSignature.size());
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace zendrilo
