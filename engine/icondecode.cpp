#include "engine/icondecode.h"

#include "engine/bytereader.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

namespace zendrilo {

namespace {

constexpr quint32 biRgb = 0;
constexpr quint32 biBitfields = 3;
constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);
// QImageReader's limit, in MiB: a 1024 x 1024 PNG needs 4.
constexpr int pngAllocationLimitMiB = 16;
constexpr int pictureAllocationLimitMiB = 256;

// What one decoding attempt costs from the budget: its output and input,
// and never less than a small image, so that many tiny images cost too.
quint64 decodeCost(quint64 bytes) {
    return std::max<quint64>(bytes, 4096);
}
// Each probe of a stored image costs a little, so that a file whose groups
// all list the same images many times ends.
constexpr quint64 probeCost = 64;

QImage newMask(int width, int height) {
    QImage mask(width, height, QImage::Format_Mono);
    if (mask.isNull())
        return mask;
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    return mask;
}

// Copies one packed 1-bit row (leftmost pixel in the top bit, as in both a DIB
// and Format_Mono), clearing the bits past the width.
void setMonoRow(QImage& image, int y, const uchar* source) {
    const int width = image.width();
    const int bytes = (width + 7) / 8;
    uchar* row = image.scanLine(y);
    std::copy(source, source + bytes, row);
    if (width % 8)
        row[bytes - 1] &= uchar(0xFF << (8 - width % 8));
}

// A pixel's bit in a Format_Mono row, leftmost pixel in the top bit. Bit by
// bit on the row: QImage's per-pixel calls cost most of a decode.
constexpr uchar monoBit(int x) {
    return uchar(0x80 >> (x & 7));
}

// Makes colour and mask agree: a masked pixel has alpha 0 (its RGB kept), and
// a pixel without any alpha is masked.
void reconcile(QImage& colour, QImage& mask) {
    const int width = colour.width();
    for (int y = 0; y < colour.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(colour.scanLine(y));
        uchar* bits = mask.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (bits[x >> 3] & monoBit(x))
                row[x] &= 0x00FFFFFF;
            else if (qAlpha(row[x]) == 0)
                bits[x >> 3] |= monoBit(x);
        }
    }
}

// One colour channel of a 16- or 32-bit pixel, described by its bit mask.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;

    explicit Channel(quint32 bits) : mask(bits) {
        if (bits) {
            shift = std::countr_zero(bits);
            max = bits >> shift;
        }
    }
    int operator()(quint32 pixel) const {
        return max ? int(quint64((pixel & mask) >> shift) * 255 / max) : 0;
    }
};

struct DibLayout {
    int width = 0;
    int height = 0; // of the icon: half the header's height
    int bits = 0;
    quint64 tableOffset = 0;
    quint64 tableEntries = 0;
    quint64 pixelOffset = 0;
    quint64 xorStride = 0;
    quint64 andStride = 0;
    std::array<quint32, 4> masks{}; // red, green, blue, alpha
};

std::optional<DibLayout> dibLayout(ByteReader& r) {
    const quint32 headerSize = r.u32(0);
    const qint32 width = r.i32(4);
    const qint32 doubledHeight = r.i32(8);
    const quint16 bits = r.u16(14);
    const quint32 compression = r.u32(16);
    const quint32 coloursUsed = r.u32(32);
    if (!r.ok() || headerSize < 40 || !r.contains(0, headerSize))
        return {};
    // The header's height counts the XOR and the AND rows; a top-down icon
    // (negative height) does not exist.
    if (width < 1 || width > maxDibSide || doubledHeight < 2 || doubledHeight / 2 > maxDibSide)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    const bool bitfields = compression == biBitfields;
    if (!(compression == biRgb || (bitfields && (bits == 16 || bits == 32))))
        return {};
    if (coloursUsed > 256)
        return {};

    DibLayout layout;
    layout.width = width;
    layout.height = doubledHeight / 2;
    layout.bits = bits;
    if (bitfields) {
        // The three masks follow a 40-byte header and are part of a longer one.
        layout.masks = {r.u32(40), r.u32(44), r.u32(48), headerSize >= 56 ? r.u32(52) : 0};
        if (!r.ok())
            return {};
        const quint32 rgb = layout.masks[0] | layout.masks[1] | layout.masks[2];
        if (bits == 32 && layout.masks[3] == 0 && (rgb & 0xFF000000) == 0)
            layout.masks[3] = 0xFF000000;
        layout.tableOffset = std::max<quint64>(headerSize, 52);
    } else {
        if (bits == 16)
            layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bits == 32)
            layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        layout.tableOffset = headerSize;
    }
    // Up to 8 bits the table holds the colours; beyond, an optional table of
    // coloursUsed entries only sits in front of the pixels.
    layout.tableEntries = bits <= 8 && coloursUsed == 0 ? (1u << bits) : coloursUsed;
    layout.pixelOffset = layout.tableOffset + layout.tableEntries * 4;
    layout.xorStride = (quint64(width) * bits + 31) / 32 * 4;
    layout.andStride = (quint64(width) + 31) / 32 * 4;
    return layout;
}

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

std::optional<DecodedImage> decodeDib(QByteArrayView data, DecodeBudget& budget) {
    ByteReader r(data);
    const std::optional<DibLayout> layout = dibLayout(r);
    if (!layout)
        return {};
    const int w = layout->width;
    const int h = layout->height;
    const QByteArrayView xorBits = r.slice(layout->pixelOffset, layout->xorStride * h);
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    for (quint64 i = 0; i < std::min<quint64>(layout->tableEntries, 256); ++i) {
        const quint64 at = layout->tableOffset + i * 4;
        palette[i] = qRgb(r.u8(at + 2), r.u8(at + 1), r.u8(at));
    }
    // The bytes read are paid for as well as the pixels made.
    if (!r.ok() || !budget.take(decodeCost(quint64(w) * h * 4 + layout->andStride * h * 2 +
                                           quint64(data.size()))))
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(xorBits.data());
    auto xorRow = [&](int y) { return pixels + (h - 1 - y) * layout->xorStride; };

    // A missing or cut-short AND mask counts as absent: nothing masked.
    const quint64 andOffset = layout->pixelOffset + layout->xorStride * h;
    const bool hasAnd = r.contains(andOffset, layout->andStride * h);
    const auto* andBits =
        hasAnd ? reinterpret_cast<const uchar*>(r.slice(andOffset, 0).data()) : nullptr;
    auto andRow = [&](int y) { return andBits + (h - 1 - y) * layout->andStride; };

    DecodedImage image;
    image.source = {w, h, layout->bits, IconSource::Format::Dib};
    // A 1-bit image is black and white only when its palette is: two other
    // colours make a colour image like any other depth.
    const bool blackAndWhite =
        layout->bits == 1 &&
        std::minmax(palette[0], palette[1]) == std::minmax(qRgb(0, 0, 0), qRgb(255, 255, 255));
    if (blackAndWhite) {
        // Black and white: the platform keeps AND rows over XOR rows in one
        // double-height mask, the XOR bit set where the pixel is white.
        image.mask = newMask(w, 2 * h);
        if (image.mask.isNull())
            return {};
        auto white = [&](int index) { return qGray(palette[index]) >= 128; };
        for (int y = 0; y < h; ++y) {
            if (hasAnd)
                setMonoRow(image.mask, y, andRow(y));
            const uchar* row = xorRow(y);
            uchar* bits = image.mask.scanLine(h + y);
            for (int x = 0; x < w; ++x)
                if (white(row[x / 8] >> (7 - x % 8) & 1))
                    bits[x >> 3] |= monoBit(x);
        }
        return image;
    }

    image.colour = QImage(w, h, QImage::Format_ARGB32);
    image.mask = newMask(w, h);
    if (image.colour.isNull() || image.mask.isNull())
        return {};
    const Channel red(layout->masks[0]), green(layout->masks[1]), blue(layout->masks[2]),
        alpha(layout->masks[3]);
    bool anyAlpha = false;
    // The usual 32-bit layout, bytes B, G, R, A, is ARGB32 as it stands.
    const bool plainArgb =
        layout->bits == 32 &&
        layout->masks == std::array<quint32, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    for (int y = 0; y < h; ++y) {
        const uchar* row = xorRow(y);
        auto* out = reinterpret_cast<QRgb*>(image.colour.scanLine(y));
        for (int x = 0; plainArgb && x < w; ++x) {
            out[x] = qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
            anyAlpha = anyAlpha || row[4 * x + 3] != 0;
        }
        for (int x = 0; !plainArgb && x < w; ++x) {
            switch (layout->bits) {
            case 1:
                out[x] = palette[row[x / 8] >> (7 - x % 8) & 1];
                break;
            case 4:
                out[x] = palette[row[x / 2] >> (x % 2 ? 0 : 4) & 0x0F];
                break;
            case 8:
                out[x] = palette[row[x]];
                break;
            case 24:
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            default: {
                const quint32 pixel = layout->bits == 16
                                          ? quint32(row[2 * x] | row[2 * x + 1] << 8)
                                          : quint32(row[4 * x]) | quint32(row[4 * x + 1]) << 8 |
                                                quint32(row[4 * x + 2]) << 16 |
                                                quint32(row[4 * x + 3]) << 24;
                const int a = alpha(pixel);
                anyAlpha = anyAlpha || a != 0;
                out[x] = qRgba(red(pixel), green(pixel), blue(pixel), a);
            }
            }
        }
        if (hasAnd)
            setMonoRow(image.mask, y, andRow(y));
    }
    // An alpha channel that is zero throughout is unused (an old-style
    // 32-bit image): the pixels are opaque and the AND mask alone decides.
    // A used alpha channel masks every pixel it makes fully transparent, which
    // also covers an AND mask left all zero beside it.
    image.alpha = anyAlpha;
    if (!anyAlpha) {
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.colour.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] |= 0xFF000000;
        }
    }
    reconcile(image.colour, image.mask);
    return image;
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
    reader.setAllocationLimit(pngAllocationLimitMiB);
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

// Mask scaling: the share of transparent source pixels under each target
// pixel decides, half or more is transparent.
QImage scaledMask(const QImage& mask, int width, int height) {
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = newMask(width, height);
    for (int y = 0; y < height; ++y) {
        const uchar* row = grey.constScanLine(y);
        uchar* bits = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (row[x] >= 128)
                bits[x >> 3] |= monoBit(x);
    }
    return out;
}

QImage scaledColour(const QImage& colour, bool alpha, int width, int height) {
    // Without alpha data the RGB under masked pixels is scaled as it is, so
    // that the edges of the drawn part keep their colour.
    const QImage source =
        colour.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

std::optional<IconSource> probeIconImage(QByteArrayView data) {
    return probeIconImage(data, quint64(data.size()));
}

std::optional<IconSource> probeIconImage(QByteArrayView head, quint64 size) {
    ByteReader r(head);
    if (r.matches(0, pngSignature)) {
        const IconSource info = pngInfo(r);
        if (info.width == 0)
            return {};
        return info;
    }
    const std::optional<DibLayout> layout = dibLayout(r);
    if (!layout)
        return {};
    const quint64 pixels = layout->xorStride * quint64(layout->height);
    if (layout->pixelOffset > size || pixels > size - layout->pixelOffset)
        return {};
    return IconSource{layout->width, layout->height, layout->bits, IconSource::Format::Dib};
}

quint64 iconImageBytesNeeded(QByteArrayView head, quint64 size) {
    ByteReader r(head);
    if (r.matches(0, pngSignature))
        return size;
    const std::optional<DibLayout> layout = dibLayout(r);
    if (!layout)
        return size;
    // Past the AND rows nothing is looked at, however much the entry claims.
    const quint64 end =
        layout->pixelOffset + (layout->xorStride + layout->andStride) * quint64(layout->height);
    return std::min(size, end);
}

std::optional<DecodedImage> decodeIconImage(QByteArrayView data, DecodeBudget& budget) {
    if (data.startsWith(pngSignature))
        return decodePng(data, budget);
    return decodeDib(data, budget);
}

// The image choice rule, as the shell picks an image for its standard size of
// 32 x 32 on a 32-bit display. Among one icon's images whose data decode, with
// width, height and depth taken from each image's own data (a DIB's header:
// width, height / 2, bit count; a PNG's IHDR, depth 32), never from the
// directory entry, which is often wrong:
//   1. the smallest |w - 32| + |h - 32|;
//   2. on a tie, the larger image (w x h), because scaling down looks better
//      than scaling up;
//   3. then the deepest;
//   4. then the first in directory order (the caller's stable sort).
bool preferredImage(const IconSource& a, const IconSource& b) {
    auto distance = [](const IconSource& s) {
        return std::abs(s.width - standardIconSize) + std::abs(s.height - standardIconSize);
    };
    if (distance(a) != distance(b))
        return distance(a) < distance(b);
    if (a.width * a.height != b.width * b.height)
        return a.width * a.height > b.width * b.height;
    return a.bits > b.bits;
}

std::optional<Icon> iconFromImages(IconImages& images, DecodeBudget& budget, size_t* chosen) {
    struct Candidate {
        size_t image;
        IconSource source;
        quint64 length; // what decoding it reads
    };
    std::vector<Candidate> candidates;
    candidates.reserve(images.count());
    for (size_t i = 0; i < images.count(); ++i) {
        if (!budget.take(probeCost))
            break;
        const quint64 size = images.size(i);
        const std::optional<QByteArray> head = images.read(i, std::min(size, iconImageHeadBytes));
        if (!head)
            continue;
        if (const std::optional<IconSource> source = probeIconImage(*head, size))
            candidates.push_back({i, *source, iconImageBytesNeeded(*head, size)});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& a, const Candidate& b) { return preferredImage(a.source, b.source); });
    // An image whose header looks right may still fail to decode (or be cut
    // short since); the next best one then stands in.
    for (const Candidate& candidate : candidates) {
        const std::optional<QByteArray> data = images.read(candidate.image, candidate.length);
        if (!data)
            continue;
        if (const std::optional<DecodedImage> image = decodeIconImage(*data, budget)) {
            if (chosen)
                *chosen = candidate.image;
            return toStandardSize(*image);
        }
    }
    return {};
}

std::optional<Icon> iconFromImages(const std::vector<QByteArrayView>& images,
                                   DecodeBudget& budget) {
    class Views : public IconImages {
    public:
        explicit Views(const std::vector<QByteArrayView>& views) : views_(views) {}
        size_t count() const override { return views_.size(); }
        quint64 size(size_t image) const override { return quint64(views_[image].size()); }
        std::optional<QByteArray> read(size_t image, quint64 length) override {
            return QByteArray::fromRawData(views_[image].data(), qsizetype(length));
        }

    private:
        const std::vector<QByteArrayView>& views_;
    };
    Views views(images);
    return iconFromImages(views, budget);
}

Icon toStandardSize(const DecodedImage& image) {
    constexpr int s = standardIconSize;
    Icon icon;
    icon.source = image.source;
    if (image.colour.isNull()) {
        const int w = image.mask.width();
        const int h = image.mask.height() / 2;
        if (w == s && h == s) {
            icon.mask = image.mask;
            return icon;
        }
        const QImage andRows = scaledMask(image.mask.copy(0, 0, w, h), s, s);
        const QImage xorRows = scaledMask(image.mask.copy(0, h, w, h), s, s);
        icon.mask = newMask(s, 2 * s);
        for (int y = 0; y < s; ++y) {
            setMonoRow(icon.mask, y, andRows.constScanLine(y));
            setMonoRow(icon.mask, s + y, xorRows.constScanLine(y));
        }
        return icon;
    }
    if (image.colour.size() == QSize(s, s)) {
        icon.colour = image.colour;
        icon.mask = image.mask;
    } else {
        icon.colour = scaledColour(image.colour, image.alpha, s, s);
        icon.mask = scaledMask(image.mask, s, s);
    }
    reconcile(icon.colour, icon.mask);
    return icon;
}

std::optional<Icon> iconFromPicture(QByteArrayView file, const char* format, DecodeBudget& budget) {
    QByteArray bytes = QByteArray::fromRawData(file.data(), file.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(pictureAllocationLimitMiB);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        !budget.take(decodeCost(quint64(size.width()) * quint64(size.height()) * 4)))
        return {};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};

    constexpr int s = standardIconSize;
    Icon icon;
    icon.source.width = picture.width();
    icon.source.height = picture.height();
    // A palette picture counts by its palette, whether or not one entry is
    // transparent; Qt hands every GIF over as 32-bit, but GIF has 8 at most.
    if (std::string_view(format) == "gif")
        icon.source.bits = 8;
    else if (picture.depth() <= 8)
        icon.source.bits = picture.depth();
    else
        icon.source.bits = picture.hasAlphaChannel() ? 32 : 24;
    icon.source.format = IconSource::Format::Picture;

    const QSize fit = picture.size().scaled(s, s, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage scaled =
        scaledColour(picture, picture.hasAlphaChannel(), fit.width(), fit.height());
    icon.colour = QImage(s, s, QImage::Format_ARGB32);
    icon.mask = newMask(s, s);
    if (scaled.isNull() || icon.colour.isNull() || icon.mask.isNull())
        return {};
    icon.colour.fill(0);
    icon.mask.fill(1);
    const int left = (s - fit.width()) / 2;
    const int top = (s - fit.height()) / 2;
    for (int y = 0; y < fit.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(icon.colour.scanLine(top + y));
        for (int x = 0; x < fit.width(); ++x) {
            out[left + x] = in[x];
            icon.mask.setPixel(left + x, top + y, 0);
        }
    }
    reconcile(icon.colour, icon.mask);
    return icon;
}

} // namespace zendrilo
