#pragma once

// Icon images as plain pixels: what the decoders make without any window
// library, so that a program on the standard library, libpng and zlib alone
// can decode and encode.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zendrilo {

// Which stored image an icon was made from, before any scaling.
struct IconSource {
    enum class Format { Dib, Png, Picture };
    int width = 0;
    int height = 0;
    int bits = 0;
    Format format = Format::Dib;
};

// Caps checked before anything is allocated.
inline constexpr int maxDibSide = 256;
inline constexpr int maxPngSide = 1024;

// Bounds the work of one run: decoded bytes, and a little for each image
// looked at. The extraction run sizes it by the file's icon count, so a real
// file never runs out; once it has, nothing more is decoded.
class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t bytes) : remaining_(bytes) {}
    bool take(std::uint64_t bytes) {
        if (bytes > remaining_) {
            exhausted_ = true;
            return false;
        }
        remaining_ -= bytes;
        return true;
    }
    bool exhausted() const { return exhausted_; }

private:
    std::uint64_t remaining_;
    bool exhausted_ = false;
};

// ARGB32 pixels, 0xAARRGGBB and not premultiplied, row after row without
// padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    bool isNull() const { return argb.empty(); }
    std::uint32_t* row(int y) { return argb.data() + std::ptrdiff_t(y) * width; }
    const std::uint32_t* row(int y) const { return argb.data() + std::ptrdiff_t(y) * width; }
    bool operator==(const Pixels&) const = default;
};
// Width x height pixels, all 0; a null one when they can't be allocated.
Pixels newPixels(int width, int height);

// A pixel's bit in a mask row, leftmost pixel in the top bit.
constexpr unsigned char monoBit(int x) {
    return static_cast<unsigned char>(0x80 >> (x & 7));
}

// One bit a pixel, the leftmost in a byte's top bit, 1 = transparent. Rows
// are padded to 32 bits, as in a DIB's AND mask.
struct MaskBits {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::vector<unsigned char> bits;

    bool isNull() const { return bits.empty(); }
    unsigned char* row(int y) { return bits.data() + y * stride; }
    const unsigned char* row(int y) const { return bits.data() + y * stride; }
    bool transparent(int x, int y) const { return row(y)[x >> 3] & monoBit(x); }
    void setTransparent(int x, int y, bool transparent) {
        unsigned char& byte = row(y)[x >> 3];
        byte = transparent ? byte | monoBit(x) : byte & ~monoBit(x);
    }
    bool operator==(const MaskBits&) const = default;
};
// Width x height bits, all 0 (opaque); a null one when they can't be
// allocated.
MaskBits newMaskBits(int width, int height);

// Copies one packed 1-bit row, clearing the bits past the width.
void copyMonoRow(unsigned char* out, const unsigned char* source, int width);

// The platform's rule for a full-colour image and its AND mask: an image
// whose alpha channel is not all zero is drawn by its alpha alone, and the
// mask counts only when the alpha is zero throughout. Applied to one row:
// - alphaUsed: the colour stays as it is, also under a set mask bit (faint
//   shadows lie there); a pixel of alpha 0 gets its mask bit.
// - otherwise (the caller has made every pixel opaque): a pixel under a set
//   mask bit gets alpha 0, its RGB kept.
// After it the colour alone is the picture, and the mask is transparent
// wherever the picture is, for the 16-colour save, which knows no alpha.
void reconcileRow(std::uint32_t* colour, unsigned char* mask, int width, bool alphaUsed);

// One stored image of an icon at its own size, before scaling.
struct DecodedPixels {
    Pixels colour;      // null for a black-and-white image
    MaskBits mask;      // w x h; w x 2h for black-and-white: AND rows on top, XOR below
    bool alpha = false; // whether the colour's alpha channel carries data
    IconSource source;
};

// Width, height and depth as an icon image's own data states them (a DIB's
// header, a PNG's IHDR); nullopt for data that is neither or breaks a cap.
std::optional<IconSource> probeIconImage(std::span<const char> data);
// The same from the first bytes of an image of size bytes in all.
std::optional<IconSource> probeIconImage(std::span<const char> head, std::uint64_t size);
// How many bytes of an image's start probeIconImage needs at most.
inline constexpr std::uint64_t iconImageHeadBytes = 256;

// How many bytes from the start of an image of size bytes decoding reads:
// a DIB's header, colour table, XOR and AND rows (padding after them is never
// read), or the whole of a PNG. head holds at least iconImageHeadBytes.
std::uint64_t iconImageBytesNeeded(std::span<const char> head, std::uint64_t size);

// A DIB icon image (header, colour table, XOR rows, AND rows) or a PNG. The
// budget pays for the bytes given as well as the pixels made. A colour
// image and its mask follow reconcileRow.
std::optional<DecodedPixels> decodeIconPixels(std::span<const char> data, DecodeBudget& budget);

// A decoded image as one picture: the colour as it is (reconcileRow has
// applied the alpha rule to it), or a black-and-white image drawn black and
// white, transparent where its mask lets the
// background show through (also its "inverted" pixels, which a picture
// can't express).
Pixels pictureOf(DecodedPixels image);

// The one scaler: each target pixel is the average of the source area under
// it, weighted by alpha so that the colour of transparent pixels does not
// bleed into the edges. Growing by a whole factor repeats pixels, so an
// icon's hard edges and exact colours survive. Sides up to maxPictureSide
// (the largest picture); null beyond.
Pixels scaled(const Pixels& source, int width, int height);
// Rows firstRow to firstRow + rows of a mask, scaled the same way: a target
// pixel is transparent where half or more of the area under it is.
MaskBits scaledMask(const MaskBits& source, int firstRow, int rows, int width, int height);

// A PNG file of the pixels, 8-bit RGBA. level is zlib's, 1 (fastest) to 9.
std::optional<std::vector<char>> encodePng(const Pixels& pixels, int level);

// Where the image library's complaints about a broken image go ("libpng
// warning: ..."): nowhere until a program hands them on to its own log.
using ImageLibraryMessages = void (*)(const char* message);
void setImageLibraryMessages(ImageLibraryMessages handler);

} // namespace zendrilo
