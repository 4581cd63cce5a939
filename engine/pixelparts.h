#pragma once

// What the decoders and the image choice share inside the engine.

#include "engine/bytereader.h"
#include "engine/iconpixels.h"
#include "engine/picturedecode.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace zendrilo {

// What one decoding attempt costs from the budget: its output and input,
// and never less than a small image, so that many tiny images cost too.
inline std::uint64_t decodeCost(std::uint64_t bytes) {
    return std::max<std::uint64_t>(bytes, 4096);
}

inline constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

// A DIB's geometry as its header states it; nullopt when it breaks a cap or
// is not a DIB an icon may hold.
struct DibLayout {
    int width = 0;
    int height = 0; // of the icon: half the header's height
    int bits = 0;
    std::uint64_t tableOffset = 0;
    std::uint64_t tableEntries = 0;
    std::uint64_t pixelOffset = 0;
    std::uint64_t xorStride = 0;
    std::uint64_t andStride = 0;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
};
std::optional<DibLayout> dibLayout(ByteReader& r);
std::optional<DecodedPixels> decodeDib(std::span<const char> data, DecodeBudget& budget);

// A PNG's size from its IHDR; width 0 when it is not a PNG or a side is
// longer than maxSide.
IconSource pngInfo(ByteReader& r, int maxSide = maxPngSide);
std::optional<DecodedPixels> decodePng(std::span<const char> data, DecodeBudget& budget,
                                       int maxSide = maxPngSide);
// A PNG's colour depth as a picture: a palette's or grey level's bits, else
// 32 with any transparency (an alpha channel or tRNS), 24 without.
int pngStoredBits(std::span<const char> data);

// Hands an image library's complaint to the program's hook, if any.
void tellImageLibrary(const char* message);

struct DecodedPicture;
// The picture decoders behind decodePicture; each pays for its pixels and
// the bytes given before it makes them.
std::optional<DecodedPicture> decodeBmpPicture(std::span<const char> file, DecodeBudget& budget);
std::optional<DecodedPicture> decodeGifPicture(std::span<const char> file, DecodeBudget& budget);
std::optional<DecodedPicture> decodeJpegPicture(std::span<const char> file, DecodeBudget& budget);
// What a picture of width x height costs from the budget, its bytes
// included; nullopt past maxPictureSide.
inline std::optional<std::uint64_t> pictureCost(std::int64_t width, std::int64_t height,
                                                std::uint64_t fileBytes) {
    if (width < 1 || height < 1 || width > maxPictureSide || height > maxPictureSide)
        return std::nullopt;
    return decodeCost(std::uint64_t(width) * std::uint64_t(height) * 4 + fileBytes);
}

} // namespace zendrilo
