// Round trip: decode any icon source, write its 16-colour file image, read
// that back with our own reader and with Qt's, and compare with what the
// palette rule says the pixels must become.

#include "engine/extractionrun.h"
#include "engine/icofile.h"
#include "fuzztarget.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdio>

using namespace zendrilo;

namespace {

void check(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "round trip mismatch: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Extracted first = extractIconFromBytes(fuzz::bytes(data, size), 0);
    if (first.status != ExtractStatus::Found || !first.icon.hasColour())
        return 0;
    const Icon& icon = first.icon;
    const int w = icon.width();
    const int h = icon.height();

    QByteArray written = iconFileImage(icon);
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
            const bool masked = icon.mask.pixelIndex(x, y) == 1;
            check((back.mask.pixelIndex(x, y) == 1) == masked, "mask bit");
            if (masked) {
                check(qAlpha(qt.pixel(x, y)) == 0, "Qt sees a masked pixel");
                continue;
            }
            const QRgb expected = iconPalette[nearestPaletteIndex(icon.colour.pixel(x, y))];
            check(back.colour.pixel(x, y) == (expected | 0xFF000000), "colour read back");
            check(qt.pixel(x, y) == (expected | 0xFF000000), "colour Qt read back");
        }
    }
    return 0;
}
