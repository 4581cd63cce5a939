#include "engine/icofile.h"

#include "engine/bytewriter.h"
#include "engine/icodirectory.h"
#include "engine/palette.h"
#include "platform/io/error.h"

#include <algorithm>
#include <array>

namespace zendrilo {

namespace {

constexpr std::ptrdiff_t imageOffset = std::ptrdiff_t(iconDirectorySize(1)); // 22
constexpr int colourTableSize = 16 * 4;

} // namespace

std::ptrdiff_t iconRowSize(int width, int bitsPerPixel) {
    return (std::ptrdiff_t(width) * bitsPerPixel + 31) / 32 * 4;
}

void writeIconInfoHeader(unsigned char* out, int width, int height, int bitsPerPixel,
                         std::uint32_t colourBytes, std::uint32_t coloursUsed) {
    ByteWriter header(out);
    header.u32(iconInfoHeaderSize);
    header.u32(std::uint32_t(width));
    header.u32(std::uint32_t(2 * height)); // colour rows and mask rows together
    header.u16(1);
    header.u16(std::uint16_t(bitsPerPixel));
    header.u32(0); // uncompressed
    header.u32(colourBytes);
    header.u32(0);
    header.u32(0);
    header.u32(coloursUsed);
    header.u32(0);
}

void writeMaskRows(unsigned char* out, const MaskBits& mask, int width, int height) {
    const std::ptrdiff_t stride = iconRowSize(width, 1);
    const int maskW = std::min(width, mask.width);
    for (int y = 0; y < height; ++y) {
        const int sourceRow = height - 1 - y;
        if (sourceRow >= mask.height)
            continue;
        const unsigned char* line = mask.row(sourceRow);
        unsigned char* row = out + y * stride;
        for (int x = 0; x < maskW; ++x) {
            if (line[x >> 3] & monoBit(x))
                row[x >> 3] |= monoBit(x);
        }
    }
}

std::vector<char> iconFileImage(const Icon& icon) {
    if (!icon.hasColour())
        throw PlatformError(std::string("Bitmap image is not valid"));

    const Pixels& colour = icon.colour;
    const int w = colour.width;
    const int h = colour.height;
    const std::ptrdiff_t r4 = iconRowSize(w, 4);
    const std::ptrdiff_t r1 = iconRowSize(w, 1);
    const std::ptrdiff_t colourBits = r4 * h;
    const std::ptrdiff_t maskBits = r1 * h;
    const std::ptrdiff_t imageSize = iconInfoHeaderSize + colourTableSize + colourBits + maskBits;

    // Zero-filled, so the padding at the end of every row is zero.
    std::vector<char> bytes(size_t(imageOffset + imageSize), '\0');
    // The directory entry as the platform's own writer leaves it: the colour
    // word holds planes x bits (4), planes and bit count stay 0.
    const IconDirectoryEntry entry{std::uint8_t(w),         std::uint8_t(h), 4, 0, 0,
                                   std::uint32_t(imageSize)};
    writeIconDirectory(bytes.data(), 1, {&entry, 1});
    ByteWriter out(bytes.data() + imageOffset);

    writeIconInfoHeader(out.here(), w, h, 4, std::uint32_t(colourBits), 16);
    out.skip(iconInfoHeaderSize);

    for (std::uint32_t c : iconPalette) {
        out.u8(std::uint8_t(c));
        out.u8(std::uint8_t(c >> 8));
        out.u8(std::uint8_t(c >> 16));
        out.u8(0);
    }

    // Colour rows bottom first, the left pixel in the high nibble. Icons
    // have few distinct colours, so the matches are remembered, in a table
    // indexed by a hash of the colour.
    struct Match {
        std::uint32_t rgb = 0xFFFFFFFF; // no 24-bit colour matches this
        unsigned char index = 0;
    };
    std::array<Match, 512> matches{};
    unsigned char* colourRows = out.here();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* line = colour.row(h - 1 - y);
        unsigned char* row = colourRows + y * r4;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t rgb = line[x] & 0xFFFFFF;
            Match& match = matches[(rgb * 2654435761u) >> 23];
            if (match.rgb != rgb) {
                match.rgb = rgb;
                match.index = static_cast<unsigned char>(nearestPaletteIndex(rgb));
            }
            row[x / 2] |= (x % 2 == 0) ? (unsigned char)(match.index << 4) : match.index;
        }
    }
    out.skip(colourBits);

    writeMaskRows(out.here(), icon.mask, w, h);
    return bytes;
}

} // namespace zendrilo
