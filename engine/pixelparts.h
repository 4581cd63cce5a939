#pragma once

// What the decoders and the image choice share inside the engine.

#include "engine/bytereader.h"
#include "engine/iconpixels.h"

#include <algorithm>
#include <array>
#include <optional>

namespace zendrilo {

// What one decoding attempt costs from the budget: its output and input,
// and never less than a small image, so that many tiny images cost too.
inline quint64 decodeCost(quint64 bytes) {
    return std::max<quint64>(bytes, 4096);
}

inline constexpr QByteArrayView pngSignature("\x89PNG\r\n\x1a\n", 8);

// A DIB's geometry as its header states it; nullopt when it breaks a cap or
// is not a DIB an icon may hold.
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
std::optional<DibLayout> dibLayout(ByteReader& r);
std::optional<DecodedPixels> decodeDib(QByteArrayView data, DecodeBudget& budget);

// A PNG's size from its IHDR; width 0 when it is not a PNG or breaks a cap.
IconSource pngInfo(ByteReader& r);
std::optional<DecodedPixels> decodePng(QByteArrayView data, DecodeBudget& budget);

} // namespace zendrilo
