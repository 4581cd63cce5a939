#include "engine/picturedecode.h"
#include "engine/pixelparts.h"

#include <bit>
#include <cstring>

namespace zendrilo {

namespace {

constexpr std::uint32_t rgba(int r, int g, int b, int a) {
    return std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 |
           std::uint32_t(b);
}
constexpr std::uint32_t rgb(int r, int g, int b) {
    return rgba(r, g, b, 255);
}

constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biRle8 = 1;
constexpr std::uint32_t biRle4 = 2;
constexpr std::uint32_t biBitfields = 3;

// One colour channel of a 16- or 32-bit pixel, described by its bit mask.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t bits) : mask(bits) {
        if (bits) {
            shift = std::countr_zero(bits);
            max = bits >> shift;
        }
    }
    int operator()(std::uint32_t pixel) const {
        return max ? int(std::uint64_t((pixel & mask) >> shift) * 255 / max) : 0;
    }
};

// What a row unpacker needs besides the row: the colour table up to 8 bits,
// the channel masks beyond.
struct PixelFormat {
    std::array<std::uint32_t, 256> palette;
    Channel red, green, blue, alpha;
};

// Each unpacker turns one stored XOR row into ARGB32 pixels and tells whether
// any pixel has alpha data.
using RowUnpacker = bool (*)(const unsigned char* row, std::uint32_t* out, int width,
                             const PixelFormat& format);

bool unpack1(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        out[x] = format.palette[row[x / 8] >> (7 - x % 8) & 1];
    return false;
}

bool unpack4(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        out[x] = format.palette[row[x / 2] >> (x % 2 ? 0 : 4) & 0x0F];
    return false;
}

bool unpack8(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat& format) {
    for (int x = 0; x < width; ++x)
        out[x] = format.palette[row[x]];
    return false;
}

std::uint32_t masked(std::uint32_t pixel, const PixelFormat& format, bool& anyAlpha) {
    const int a = format.alpha(pixel);
    anyAlpha = anyAlpha || a != 0;
    return rgba(format.red(pixel), format.green(pixel), format.blue(pixel), a);
}

bool unpack16(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat& format) {
    bool anyAlpha = false;
    for (int x = 0; x < width; ++x)
        out[x] = masked(std::uint32_t(row[2 * x] | row[2 * x + 1] << 8), format, anyAlpha);
    return anyAlpha;
}

bool unpack24(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat&) {
    for (int x = 0; x < width; ++x)
        out[x] = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    return false;
}

bool unpack32(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat& format) {
    bool anyAlpha = false;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = std::uint32_t(row[4 * x]) | std::uint32_t(row[4 * x + 1]) << 8 |
                                    std::uint32_t(row[4 * x + 2]) << 16 |
                                    std::uint32_t(row[4 * x + 3]) << 24;
        out[x] = masked(pixel, format, anyAlpha);
    }
    return anyAlpha;
}

// The usual 32-bit layout, bytes B, G, R, A, is ARGB32 as it stands.
bool unpack32Argb(const unsigned char* row, std::uint32_t* out, int width, const PixelFormat&) {
    std::uint32_t seen = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // The stored bytes are the pixels as this machine holds them.
        std::memcpy(out, row, size_t(width) * 4);
        for (int x = 0; x < width; ++x)
            seen |= out[x];
    } else {
        for (int x = 0; x < width; ++x) {
            out[x] = rgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]);
            seen |= out[x];
        }
    }
    return (seen >> 24) != 0;
}

RowUnpacker rowUnpacker(const DibLayout& layout) {
    switch (layout.bits) {
    case 1:
        return unpack1;
    case 4:
        return unpack4;
    case 8:
        return unpack8;
    case 16:
        return unpack16;
    case 24:
        return unpack24;
    default:
        return layout.masks ==
                       std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}
                   ? unpack32Argb
                   : unpack32;
    }
}

// Where the stored rows of a DIB lie: bottom-up, so row y of the picture is
// stored last-but-y.
struct DibRows {
    const unsigned char* xorBits;
    const unsigned char* andBits; // null when the AND mask is missing or cut short
    const DibLayout& layout;

    const unsigned char* xorRow(int y) const {
        return xorBits + std::uint64_t(layout.height - 1 - y) * layout.xorStride;
    }
    const unsigned char* andRow(int y) const {
        return andBits + std::uint64_t(layout.height - 1 - y) * layout.andStride;
    }
};

// Black and white: the platform keeps AND rows over XOR rows in one
// double-height mask, the XOR bit set where the pixel is white.
std::optional<DecodedPixels> blackAndWhiteImage(const DibRows& rows,
                                                const std::array<std::uint32_t, 256>& palette) {
    const int w = rows.layout.width;
    const int h = rows.layout.height;
    DecodedPixels image;
    image.source = {w, h, 1, IconSource::Format::Dib};
    image.mask = newMaskBits(w, 2 * h);
    if (image.mask.isNull())
        return {};
    // Grey as the eye weighs red, green and blue.
    auto white = [&](int index) {
        const std::uint32_t c = palette[index];
        return ((c >> 16 & 0xFF) * 11 + (c >> 8 & 0xFF) * 16 + (c & 0xFF) * 5) / 32 >= 128;
    };
    for (int y = 0; y < h; ++y) {
        if (rows.andBits)
            copyMonoRow(image.mask.row(y), rows.andRow(y), w);
        const unsigned char* row = rows.xorRow(y);
        unsigned char* bits = image.mask.row(h + y);
        for (int x = 0; x < w; ++x)
            if (white(row[x / 8] >> (7 - x % 8) & 1))
                bits[x >> 3] |= monoBit(x);
    }
    return image;
}

std::optional<DecodedPixels> colourImage(const DibRows& rows, const PixelFormat& format) {
    const DibLayout& layout = rows.layout;
    DecodedPixels image;
    image.source = {layout.width, layout.height, layout.bits, IconSource::Format::Dib};
    image.colour = newPixels(layout.width, layout.height);
    image.mask = newMaskBits(layout.width, layout.height);
    if (image.colour.isNull() || image.mask.isNull())
        return {};
    const RowUnpacker unpack = rowUnpacker(layout);
    bool anyAlpha = false;
    for (int y = 0; y < layout.height; ++y) {
        if (unpack(rows.xorRow(y), image.colour.row(y), layout.width, format))
            anyAlpha = true;
        if (rows.andBits)
            copyMonoRow(image.mask.row(y), rows.andRow(y), layout.width);
    }
    // An alpha channel that is zero throughout is unused (an old-style
    // 32-bit image): the pixels are opaque and the AND mask alone decides.
    // A used alpha channel alone decides what is drawn; the mask is made
    // transparent wherever the alpha is, which also covers an AND mask left
    // all zero beside it.
    image.alpha = anyAlpha;
    if (!anyAlpha)
        for (std::uint32_t& pixel : image.colour.argb)
            pixel |= 0xFF000000;
    for (int y = 0; y < layout.height; ++y)
        reconcileRow(image.colour.row(y), image.mask.row(y), layout.width, anyAlpha);
    return image;
}

} // namespace

std::optional<DibLayout> dibLayout(ByteReader& r) {
    const std::uint32_t headerSize = r.u32(0);
    const std::int32_t width = r.i32(4);
    const std::int32_t doubledHeight = r.i32(8);
    const std::uint16_t bits = r.u16(14);
    const std::uint32_t compression = r.u32(16);
    const std::uint32_t coloursUsed = r.u32(32);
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
        const std::uint32_t rgb = layout.masks[0] | layout.masks[1] | layout.masks[2];
        if (bits == 32 && layout.masks[3] == 0 && (rgb & 0xFF000000) == 0)
            layout.masks[3] = 0xFF000000;
        layout.tableOffset = std::max<std::uint64_t>(headerSize, 52);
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
    layout.xorStride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    layout.andStride = (std::uint64_t(width) + 31) / 32 * 4;
    return layout;
}

std::optional<DecodedPixels> decodeDib(std::span<const char> data, DecodeBudget& budget) {
    ByteReader r(data);
    const std::optional<DibLayout> layout = dibLayout(r);
    if (!layout)
        return {};
    const std::uint64_t w = std::uint64_t(layout->width);
    const std::uint64_t h = std::uint64_t(layout->height);
    const std::span<const char> xorBits = r.slice(layout->pixelOffset, layout->xorStride * h);
    PixelFormat format{{},
                       Channel(layout->masks[0]),
                       Channel(layout->masks[1]),
                       Channel(layout->masks[2]),
                       Channel(layout->masks[3])};
    format.palette.fill(rgb(0, 0, 0));
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(layout->tableEntries, 256); ++i) {
        const std::uint64_t at = layout->tableOffset + i * 4;
        format.palette[i] = rgb(r.u8(at + 2), r.u8(at + 1), r.u8(at));
    }
    // The bytes read are paid for as well as the pixels made.
    if (!r.ok() || !budget.take(decodeCost(w * h * 4 + layout->andStride * h * 2 +
                                           std::uint64_t(data.size()))))
        return {};

    // A missing or cut-short AND mask counts as absent: nothing masked.
    const std::uint64_t andOffset = layout->pixelOffset + layout->xorStride * h;
    const unsigned char* andBits = nullptr;
    if (r.contains(andOffset, layout->andStride * h))
        andBits = reinterpret_cast<const unsigned char*>(
            r.slice(andOffset, layout->andStride * h).data());
    const DibRows rows{reinterpret_cast<const unsigned char*>(xorBits.data()), andBits, *layout};

    // A 1-bit image is black and white only when its palette is: two other
    // colours make a colour image like any other depth.
    const bool blackAndWhite =
        layout->bits == 1 && std::minmax(format.palette[0], format.palette[1]) ==
                                 std::minmax(rgb(0, 0, 0), rgb(255, 255, 255));
    if (blackAndWhite)
        return blackAndWhiteImage(rows, format.palette);
    return colourImage(rows, format);
}

namespace {

// A run-length coded picture's rows as palette indices, bottom row first as
// stored. Codes that would run past a row or the picture are cut there;
// pixels no code reaches keep index 0.
bool expandRle(ByteReader& r, std::uint64_t at, int bits, int width, int height,
               std::vector<unsigned char>& indices) {
    int x = 0;
    int y = 0;
    const auto put = [&](int index) {
        if (x < width && y < height)
            indices[size_t(y) * size_t(width) + size_t(x)] = static_cast<unsigned char>(index);
        ++x;
    };
    while (y < height) {
        const int count = r.u8(at);
        const int code = r.u8(at + 1);
        if (!r.ok())
            return false;
        at += 2;
        if (count > 0) {
            // count pixels, alternating the two nibbles of code at 4 bits.
            for (int i = 0; i < count && x < width; ++i)
                put(bits == 8 ? code : i % 2 ? code & 0x0F : code >> 4);
        } else if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return true;
        } else if (code == 2) {
            x += r.u8(at);
            y += r.u8(at + 1);
            at += 2;
        } else {
            // code pixels stored as they are, padded to a 16-bit boundary.
            const std::uint64_t bytes =
                bits == 8 ? std::uint64_t(code) : (std::uint64_t(code) + 1) / 2;
            for (int i = 0; i < code; ++i) {
                const int byte = r.u8(at + std::uint64_t(bits == 8 ? i : i / 2));
                put(bits == 8 ? byte : i % 2 ? byte & 0x0F : byte >> 4);
            }
            at += (bytes + 1) / 2 * 2;
        }
        if (!r.ok())
            return false;
    }
    return true;
}

} // namespace

// A BMP file: its file header, then a DIB of the picture's full height,
// stored bottom-up or (with a negative height) top-down, with no AND mask.
// An alpha channel counts where the header's masks name one; otherwise the
// picture is opaque.
std::optional<DecodedPicture> decodeBmpPicture(std::span<const char> file, DecodeBudget& budget) {
    ByteReader r(file);
    constexpr std::uint64_t info = 14; // the file header's size
    const std::uint64_t pixelOffset = r.u32(10);
    const std::uint32_t headerSize = r.u32(info);
    if (!r.ok() || !r.matches(0, "BM") || !(headerSize == 12 || headerSize >= 40))
        return {};
    // The oldest header holds 16-bit sides and 3-byte colour table entries.
    const bool core = headerSize == 12;
    const std::int64_t width = core ? r.u16(info + 4) : r.i32(info + 4);
    const std::int64_t storedHeight = core ? r.u16(info + 6) : r.i32(info + 8);
    const int bits = core ? r.u16(info + 10) : r.u16(info + 14);
    const std::uint32_t compression = core ? biRgb : r.u32(info + 16);
    const std::uint32_t coloursUsed = core ? 0 : r.u32(info + 32);
    const bool topDown = storedHeight < 0;
    const std::int64_t height = topDown ? -storedHeight : storedHeight;
    const std::optional<std::uint64_t> cost = pictureCost(width, height, file.size());
    if (!r.ok() || !cost || coloursUsed > 256)
        return {};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return {};
    const bool rle = (compression == biRle8 && bits == 8) || (compression == biRle4 && bits == 4);
    const bool bitfields = compression == biBitfields && (bits == 16 || bits == 32);
    if (!(compression == biRgb || rle || bitfields) || (rle && topDown))
        return {};

    DibLayout layout;
    layout.width = int(width);
    layout.height = int(height);
    layout.bits = bits;
    if (bitfields) {
        // After a 40-byte header the three masks follow it; a longer one
        // holds them, and the alpha mask too.
        layout.masks = {r.u32(info + 40), r.u32(info + 44), r.u32(info + 48),
                        headerSize >= 56 ? r.u32(info + 52) : 0};
        layout.tableOffset = info + std::max<std::uint64_t>(headerSize, 52);
    } else {
        if (bits == 16)
            layout.masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bits == 32)
            layout.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
        layout.tableOffset = info + headerSize;
    }
    const int entrySize = core ? 3 : 4;
    layout.tableEntries = bits <= 8 && coloursUsed == 0 ? (1u << bits) : coloursUsed;
    layout.pixelOffset = pixelOffset;
    layout.xorStride = (std::uint64_t(width) * std::uint64_t(bits) + 31) / 32 * 4;

    PixelFormat format{{},
                       Channel(layout.masks[0]),
                       Channel(layout.masks[1]),
                       Channel(layout.masks[2]),
                       Channel(layout.masks[3])};
    format.palette.fill(rgb(0, 0, 0));
    if (bits <= 8)
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(layout.tableEntries, 256); ++i) {
            const std::uint64_t at = layout.tableOffset + i * std::uint64_t(entrySize);
            format.palette[i] = rgb(r.u8(at + 2), r.u8(at + 1), r.u8(at));
        }
    if (!r.ok() || !budget.take(*cost))
        return {};

    DecodedPicture picture;
    picture.pixels = newPixels(layout.width, layout.height);
    if (picture.pixels.isNull())
        return {};
    // The depth a picture reader gives it: a palette of up to 16 colours
    // still takes a byte a pixel.
    picture.bits = bits == 1 ? 1 : bits <= 8 ? 8 : bitfields && layout.masks[3] ? 32 : 24;
    bool anyAlpha = false;
    if (rle) {
        std::vector<unsigned char> indices(size_t(width) * size_t(height), 0);
        if (!expandRle(r, pixelOffset, bits, layout.width, layout.height, indices))
            return {};
        for (int y = 0; y < layout.height; ++y) {
            const unsigned char* in =
                indices.data() + size_t(layout.height - 1 - y) * size_t(width);
            std::uint32_t* out = picture.pixels.row(y);
            for (int x = 0; x < layout.width; ++x)
                out[x] = format.palette[in[x]];
        }
    } else {
        const std::span<const char> rows =
            r.slice(layout.pixelOffset, layout.xorStride * std::uint64_t(height));
        if (!r.ok())
            return {};
        const RowUnpacker unpack = rowUnpacker(layout);
        for (int y = 0; y < layout.height; ++y) {
            const int stored = topDown ? y : layout.height - 1 - y;
            const auto* row = reinterpret_cast<const unsigned char*>(rows.data()) +
                              std::uint64_t(stored) * layout.xorStride;
            if (unpack(row, picture.pixels.row(y), layout.width, format))
                anyAlpha = true;
        }
    }
    // Without alpha data the picture is opaque.
    if (!anyAlpha)
        for (std::uint32_t& pixel : picture.pixels.argb)
            pixel |= 0xFF000000;
    return picture;
}

} // namespace zendrilo
