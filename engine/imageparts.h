#pragma once

// What the decoders, the image choice and the scaling share inside the
// engine.

#include "engine/bytereader.h"
#include "engine/icondecode.h"

#include <QImage>
#include <QImageReader>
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

// A blank Format_Mono mask: 0 opaque, 1 transparent. Null when it can't be
// allocated.
QImage newMask(int width, int height);

// Copies one packed 1-bit row (leftmost pixel in the top bit, as in both a DIB
// and Format_Mono), clearing the bits past the width.
void setMonoRow(QImage& image, int y, const uchar* source);

// A pixel's bit in a Format_Mono row, leftmost pixel in the top bit. Bit by
// bit on the row: QImage's per-pixel calls cost most of a decode.
constexpr uchar monoBit(int x) {
    return uchar(0x80 >> (x & 7));
}

// Makes colour and mask agree: a masked pixel has alpha 0 (its RGB kept), and
// a pixel without any alpha is masked.
void reconcile(QImage& colour, QImage& mask);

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
std::optional<DecodedImage> decodeDib(QByteArrayView data, DecodeBudget& budget);

// A PNG's size from its IHDR; width 0 when it is not a PNG or breaks a cap.
IconSource pngInfo(ByteReader& r);
std::optional<DecodedImage> decodePng(QByteArrayView data, DecodeBudget& budget);

// The image reader's allocation limit is process-wide: the engine sets its
// own for one read and puts back whatever was there before.
class ImageReaderLimit {
public:
    explicit ImageReaderLimit(int mebibytes) : previous_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(mebibytes);
    }
    ~ImageReaderLimit() { QImageReader::setAllocationLimit(previous_); }
    ImageReaderLimit(const ImageReaderLimit&) = delete;
    ImageReaderLimit& operator=(const ImageReaderLimit&) = delete;

private:
    int previous_;
};

} // namespace zendrilo
