// The thumbnailer's path as a file manager runs it: a file's bytes in, the
// PNG bytes of its thumbnail out.
#include "engine/thumbnail.h"
#include "fuzztarget.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The sizes file managers ask for, and one below every icon image.
    static constexpr int sizes[] = {16, 48, 128, 256, 1024};
    const int asked = sizes[size % std::size(sizes)];
    const Thumbnail thumbnail = makeThumbnail(fuzz::bytes(data, size), asked);
    if (thumbnail.status != Thumbnail::Status::Made) {
        if (!thumbnail.image.isNull())
            std::abort();
        return 0;
    }
    const Pixels& image = thumbnail.image;
    if (image.isNull() || image.width > asked || image.height > asked || image.width > maxPngSide ||
        image.height > maxPngSide ||
        image.argb.size() != size_t(image.width) * size_t(image.height))
        std::abort();
    const std::optional<std::vector<char>> png = thumbnailPng(image);
    if (!png)
        std::abort();
    // What a file manager reads back is the image made.
    QByteArray written = QByteArray::fromRawData(png->data(), qsizetype(png->size()));
    QBuffer buffer(&written);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage back = reader.read().convertToFormat(QImage::Format_ARGB32);
    if (back.width() != image.width || back.height() != image.height)
        std::abort();
    for (int y = 0; y < image.height; ++y)
        if (!std::equal(image.row(y), image.row(y) + image.width,
                        reinterpret_cast<const QRgb*>(back.constScanLine(y))))
            std::abort();
    return 0;
}
