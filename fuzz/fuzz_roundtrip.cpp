// Round trip: decode any icon source, write its 16-colour file image, read
// that back with our own reader and with Qt's, and compare with what the
// palette rule says the pixels must become. The icon as stored goes the same
// way: rebuilt from its stored images, it must hold them byte for byte, come
// out the same when copied in pieces, at the size told before, and give our
// reader the same icon again, and its digest is that of the file.

#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "engine/originalicon.h"
#include "fuzztarget.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cstdio>

using namespace zendrilo;

namespace {

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "round trip mismatch: %s\n", what);
    std::abort();
}

quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void checkOriginal(ExtractionRun& run, const Icon& icon) {
    const OriginalIcon original = originalIcon(run, 0);
    const bool picture = icon.source.format == IconSource::Format::Picture;
    // The image the icon was made from passed the same glance.
    check(picture == original.images.empty(), "stored images");
    const std::optional<std::vector<char>> rebuilt = originalIconFile(original, icon);
    check(rebuilt.has_value(), "nothing written");
    QByteArray written(rebuilt->data(), qsizetype(rebuilt->size()));

    const qsizetype count = qsizetype(picture ? 1 : original.images.size());
    check(written.size() >= 6 + 16 * count, "directory size");
    check(qFromLittleEndian<quint16>(written.constData() + 4) == count, "image count");
    quint64 offset = quint64(6 + 16 * count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const quint32 bytes = u32(written, entry + 8);
        check(u32(written, entry + 12) == offset, "offset recomputed");
        check(offset + bytes <= quint64(written.size()), "image inside the file");
        if (!picture)
            check(std::equal(written.begin() + qsizetype(offset),
                             written.begin() + qsizetype(offset + bytes),
                             original.images[size_t(i)].stored.bytes.begin(),
                             original.images[size_t(i)].stored.bytes.end()),
                  "image byte for byte");
        offset += bytes;
    }
    check(offset == quint64(written.size()), "nothing after the images");
    if (!picture) {
        // Copied piece by piece as it is read, the file is the same.
        QByteArray streamed;
        const OriginalLayout layout = originalLayout(run, 0);
        check(writeIconFile(run, layout,
                            [&](std::span<const char> piece) {
                                streamed.append(piece.data(), qsizetype(piece.size()));
                            }),
              "images unreadable while copied");
        check(streamed == written, "copied file differs");
        // What a drag weighs against its bound before anything is copied.
        check(iconFileSize(layout) == quint64(streamed.size()), "size told before the copy");
        // The picture a drag hands out is one of the images at its own size.
        const Pixels largest = largestPicture(run, layout);
        if (!largest.isNull()) {
            bool listed = false;
            for (const PlacedImage& image : layout.images)
                listed = listed || (largest.width == image.source.width &&
                                    largest.height == image.source.height);
            check(listed, "picture of no image's size");
        }
    }

    // The icon's name in a listing is the hash of exactly this file, and an
    // icon listing the same images again is not read again.
    OriginalDigests digests;
    const OriginalLayout hashed = originalLayout(run, 0, Counted::ByCaller);
    const std::optional<Sha256::Digest> digest = digests.of(run, hashed, icon);
    check(digest == Sha256().add(*rebuilt).finish(), "digest of another file");
    check(digests.of(run, hashed, icon) == digest, "digest differs when asked again");

    const Extracted again = extractIconFromBytes(written, 0);
    check(again.status == ExtractStatus::Found, "our reader refuses the stored images");
    check(again.icon.colour == icon.colour && again.icon.mask == icon.mask,
          "another icon from the stored images");

    // Qt trusts the directory's fields, which are kept as stored, so only a
    // picture's file, written here in full, must read back at its size.
    QBuffer buffer(&written);
    QImageReader reader(&buffer, "ico");
    const QImage qt = reader.read();
    if (picture)
        check(qt.size() == QSize(icon.width(), icon.height()), "Qt's reader, 32 bits");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExtractionRun run(fuzz::bytes(data, size));
    const Extracted first = run.icon(0);
    if (first.status != ExtractStatus::Found)
        return 0;
    checkOriginal(run, first.icon);
    if (!first.icon.hasColour())
        return 0;
    const Icon& icon = first.icon;
    const int w = icon.width();
    const int h = icon.height();

    const std::vector<char> file = iconFileImage(icon);
    QByteArray written(file.data(), qsizetype(file.size()));
    check(written.size() == 22 + 104 + ((4 * w + 31) / 32 * 4 + (w + 31) / 32 * 4) * h,
          "file size");

    const Extracted again = extractIconFromBytes(written, 0);
    check(again.status == ExtractStatus::Found, "our reader refuses the file");
    check(extractIconFromBytes(written, 1).status == ExtractStatus::NoSuchIcon, "second icon");
    const Icon& back = again.icon;
    fuzz::check(back);
    check(back.hasColour() && back.width() == w && back.height() == h, "size read back");
    check(back.source.bits == 4 && back.source.width == w && back.source.height == h,
          "source read back");

    QBuffer buffer(&written);
    QImageReader reader(&buffer, "ico");
    const QImage qt = reader.read().convertToFormat(QImage::Format_ARGB32);
    check(qt.size() == QSize(w, h), "Qt's reader");

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool masked = icon.mask.transparent(x, y);
            check(back.mask.transparent(x, y) == masked, "mask bit");
            if (masked) {
                check(qAlpha(qt.pixel(x, y)) == 0, "Qt sees a masked pixel");
                continue;
            }
            const QRgb expected = iconPalette[nearestPaletteIndex(icon.colour.row(y)[x])];
            check(back.colour.row(y)[x] == (expected | 0xFF000000), "colour read back");
            check(qt.pixel(x, y) == (expected | 0xFF000000), "colour Qt read back");
        }
    }
    return 0;
}
