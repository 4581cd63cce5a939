#include "engine/imageparts.h"

#include <QBuffer>

namespace zendrilo {

namespace {

// The reader's limit, in MiB: a 1024 x 1024 PNG needs 4.
constexpr int pngAllocationLimitMiB = 16;

// Whether every chunk up to IEND is there: libpng is not handed a cut-short
// stream. Each step moves on by at least 12 bytes, so the walk ends; its cost
// is paid from the budget by the caller.
bool pngComplete(ByteReader& r) {
    for (quint64 at = 8;;) {
        const quint64 length = r.be32(at);
        if (!r.ok() || !r.contains(at, 12 + length))
            return false;
        if (r.matches(at + 4, "IEND"))
            return true;
        at += 12 + length;
    }
}

} // namespace

IconSource pngInfo(ByteReader& r) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (!r.matches(0, pngSignature) || !r.matches(12, "IHDR"))
        return {};
    const quint32 width = r.be32(16);
    const quint32 height = r.be32(20);
    if (!r.ok() || width < 1 || height < 1 || width > maxPngSide || height > maxPngSide)
        return {};
    return {int(width), int(height), 32, IconSource::Format::Png};
}

std::optional<DecodedImage> decodePng(QByteArrayView data, DecodeBudget& budget) {
    ByteReader r(data);
    const IconSource info = pngInfo(r);
    if (info.width == 0 ||
        !budget.take(decodeCost(quint64(info.width) * info.height * 4 + quint64(data.size()))) ||
        !pngComplete(r))
        return {};
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const ImageReaderLimit limit(pngAllocationLimitMiB);
    const QSize size(info.width, info.height);
    if (reader.size() != size)
        return {};
    QImage decoded;
    if (!reader.read(&decoded) || decoded.size() != size)
        return {};
    DecodedImage image;
    image.source = info;
    image.alpha = true;
    image.colour = decoded.convertToFormat(QImage::Format_ARGB32);
    image.mask = newMask(info.width, info.height);
    if (image.colour.isNull() || image.mask.isNull())
        return {};
    reconcile(image.colour, image.mask);
    return image;
}

} // namespace zendrilo
