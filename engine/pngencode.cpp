#include "engine/pixelparts.h"

#include <zlib.h>

namespace zendrilo {

namespace {

void appendBe32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(value >> shift & 0xFF));
}

void appendChunk(std::vector<char>& out, const char* type, std::span<const char> data) {
    appendBe32(out, std::uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + start);
    appendBe32(out, std::uint32_t(crc32(crc32(0, nullptr, 0), checked, uInt(out.size() - start))));
}

} // namespace

std::optional<std::vector<char>> encodePng(const Pixels& pixels, int level) {
    if (pixels.isNull())
        return std::nullopt;
    const size_t stride = size_t(pixels.width) * 4 + 1;
    // Each row behind PNG's "Sub" filter byte: every byte less the one a
    // pixel to its left, which zlib's fast levels pack far better than the
    // bytes as they are.
    std::vector<unsigned char> raw(stride * size_t(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        unsigned char* out = raw.data() + size_t(y) * stride;
        *out++ = 1;
        const std::uint32_t* in = pixels.row(y);
        std::uint32_t left = 0;
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t p = in[x];
            *out++ = (unsigned char)((p >> 16) - (left >> 16));
            *out++ = (unsigned char)((p >> 8) - (left >> 8));
            *out++ = (unsigned char)(p - left);
            *out++ = (unsigned char)((p >> 24) - (left >> 24));
            left = p;
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<char> packed(packedSize);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  uLong(raw.size()), level) != Z_OK)
        return std::nullopt;
    packed.resize(packedSize);

    std::vector<char> header;
    appendBe32(header, std::uint32_t(pixels.width));
    appendBe32(header, std::uint32_t(pixels.height));
    // 8 bits a sample, RGBA, deflate, adaptive filtering, not interlaced.
    header.insert(header.end(), {'\x08', '\x06', '\x00', '\x00', '\x00'});
    std::vector<char> png(pngSignature.begin(), pngSignature.end());
    // Three chunks of 12 bytes around their data.
    png.reserve(png.size() + 36 + header.size() + packed.size());
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace zendrilo
