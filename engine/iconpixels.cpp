/*
 * Tells a PNG from a DIB by its signature, sizes up an icon image from its first bytes, hands the
 * data to the matching decoder and keeps colour and mask rows in step. Probing needs only the head
 * plus the stated total size, while decoding takes the data itself and a budget. A failed
 * allocation comes back as a null result, not an exception, so isNull has to be tested before any
 * row is used.
 */
#include "engine/pixelparts.h"

#include <new>

namespace zendrilo {

Pixels newPixels(int width, int height) {
    Pixels pixels;
    if (width < 1 || height < 1)
        return pixels;
    try {
        pixels.argb.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return pixels;
    }
    // Set only once the buffer exists, so a null result keeps 0 x 0 and loops over its sides do
    // nothing.
    pixels.width = width;
    pixels.height = height;
    return pixels;
}

MaskBits newMaskBits(int width, int height) {
    MaskBits mask;
    if (width < 1 || height < 1)
        return mask;
    // Rounds up to whole 32-bit words: width 32 gives 4 bytes, width 33 gives 8.
    const std::ptrdiff_t stride = (std::ptrdiff_t(width) + 31) / 32 * 4;
    try {
        mask.bits.assign(size_t(stride) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return mask;
    }
    mask.width = width;
    mask.height = height;
    mask.stride = stride;
    return mask;
}

void copyMonoRow(unsigned char* out, const unsigned char* source, int width) {
    const int bytes = (width + 7) / 8;
    std::copy(source, source + bytes, out);
    // For width 10 the second byte is masked with 0xC0, keeping its top two bits. A width
    // divisible by 8 must skip this, as a shift by 8 would clear eight real pixels.
    if (width % 8)
        out[bytes - 1] &= static_cast<unsigned char>(0xFF << (8 - width % 8));
}

void reconcileRow(std::uint32_t* colour, unsigned char* mask, int width, bool alphaUsed) {
    // Eight pixels to a mask byte, which is read and written once; every
    // icon decoded passes here.
    const auto reconcile = [alphaUsed](std::uint32_t* pixels, unsigned char& bits, int n) {
        if (alphaUsed) {
            unsigned char clear = 0;
            for (int i = 0; i < n; ++i)
                clear |= (pixels[i] >> 24) == 0 ? monoBit(i) : 0;
            // Bits are only added, so a mask bit already set over a visible pixel stays set.
            bits |= clear;
        } else if (bits) {
            for (int i = 0; i < n; ++i)
                if (bits & monoBit(i))
                    pixels[i] &= 0x00FFFFFF;
        }
    };
    int x = 0;
    for (; x + 8 <= width; x += 8)
        reconcile(colour + x, mask[x >> 3], 8);
    // The last 1 to 7 pixels; a full group of 8 would run past the end of the colour row.
    if (x < width)
        reconcile(colour + x, mask[x >> 3], width - x);
}

std::optional<IconSource> probeIconImage(std::span<const char> data) {
    return probeIconImage(data, std::uint64_t(data.size()));
}

std::optional<IconSource> probeIconImage(std::span<const char> head, std::uint64_t size) {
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
    // Only the XOR rows must fit into size, so an image cut short in its AND rows still passes
    // here.
    const std::uint64_t pixels = layout->xorStride * std::uint64_t(layout->height);
    if (!spanFits(layout->pixelOffset, pixels, size))
        return {};
    return IconSource{layout->width, layout->height, layout->bits, IconSource::Format::Dib};
}

std::uint64_t iconImageBytesNeeded(std::span<const char> head, std::uint64_t size) {
    ByteReader r(head);
    if (r.matches(0, pngSignature))
        return size;
    const std::optional<DibLayout> layout = dibLayout(r);
    if (!layout)
        return size;
    // Past the AND rows nothing is looked at, however much the entry claims.
    const std::uint64_t end = layout->pixelOffset + (layout->xorStride + layout->andStride) *
                                                        std::uint64_t(layout->height);
    // The rows laid out may reach past the data, so the result never exceeds size.
    return std::min(size, end);
}

std::optional<DecodedPixels> decodeIconPixels(std::span<const char> data, DecodeBudget& budget) {
    if (std::string_view(data.data(), data.size()).starts_with(pngSignature))
        return decodePng(data, budget);
    return decodeDib(data, budget);
}

Pixels pictureOf(DecodedPixels image) {
    if (!image.colour.isNull())
        return std::move(image.colour);
    // AND rows on top, XOR rows below.
    const int w = image.mask.width;
    const int h = image.mask.height / 2;
    Pixels picture = newPixels(w, h);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < h; ++y) {
        const unsigned char* andRow = image.mask.row(y);
        const unsigned char* xorRow = image.mask.row(h + y);
        std::uint32_t* out = picture.row(y);
        for (int x = 0; x < w; ++x) {
            const bool transparent = andRow[x >> 3] & monoBit(x);
            const bool white = xorRow[x >> 3] & monoBit(x);
            // The AND bit decides first: with it set, XOR 0 and XOR 1 both give 0.
            out[x] = transparent ? 0x00000000 : white ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    return picture;
}

} // namespace zendrilo
