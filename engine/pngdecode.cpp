#include "engine/pixelparts.h"

#include <algorithm>
#include <bit>
#include <png.h>
#include <string>

namespace zendrilo {

namespace {

// Whether every chunk up to IEND is there: libpng is not handed a cut-short
// stream. Each step moves on by at least 12 bytes, so the walk ends; its cost
// is paid from the budget by the caller.
bool pngComplete(ByteReader& r) {
    for (std::uint64_t at = 8;;) {
        const std::uint64_t length = r.be32(at);
        if (!r.ok() || !r.contains(at, 12 + length))
            return false;
        if (r.matches(at + 4, "IEND"))
            return true;
        at += 12 + length;
    }
}

ImageLibraryMessages libraryMessages = nullptr;

void tell(const char* kind, png_const_charp message) {
    if (!libraryMessages)
        return;
    std::string line = kind;
    line += message;
    tellImageLibrary(line.c_str());
}

// libpng's own handlers print to stderr, which belongs to the caller: its
// complaints go where the program said, which shows or drops them.
[[noreturn]] void failPng(png_structp png, png_const_charp message) {
    tell("libpng error: ", message);
    png_longjmp(png, 1);
}
void warnPng(png_structp, png_const_charp message) {
    tell("libpng warning: ", message);
}

// What the progressive reader fills, and what it has seen. libpng's
// sequential reader inflates whatever compressed data follows the last row
// to check it; the progressive one stops there, so a small file can't make
// it inflate gigabytes.
struct PngRows {
    int width;
    int height;
    png_bytep* rows;
    // Every pass calls back once for each row of the image, with or without
    // data; the image is whole once the last pass has reached the last row.
    int finalPass = 0;
    int pass = -1;
    png_uint_32 row = 0;
    bool ended = false;
};

// Rows as ARGB32 in memory order, the stored values kept: no gamma or colour
// space applied, 16-bit samples rounded to 8.
void onPngInfo(png_structp png, png_infop info) {
    auto* out = static_cast<PngRows*>(png_get_progressive_ptr(png));
    if (png_get_image_width(png, info) != png_uint_32(out->width) ||
        png_get_image_height(png, info) != png_uint_32(out->height))
        png_error(png, "size");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if constexpr (std::endian::native == std::endian::little)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    if (png_set_interlace_handling(png) > 1) {
        // A small image leaves the last passes empty, and libpng skips them.
        for (int pass = 0; pass < 7; ++pass) {
            if (PNG_PASS_COLS(png_uint_32(out->width), pass) > 0 &&
                PNG_PASS_ROWS(png_uint_32(out->height), pass) > 0)
                out->finalPass = pass;
        }
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(out->width) * 4)
        png_error(png, "layout");
}

void onPngRow(png_structp png, png_bytep row, png_uint_32 y, int pass) {
    auto* out = static_cast<PngRows*>(png_get_progressive_ptr(png));
    if (y >= png_uint_32(out->height))
        png_error(png, "row");
    out->pass = pass;
    out->row = y;
    // Rows an interlace pass leaves as they are come without data.
    if (row)
        png_progressive_combine_row(png, out->rows[y], row);
}

void onPngEnd(png_structp png, png_infop) {
    static_cast<PngRows*>(png_get_progressive_ptr(png))->ended = true;
}

// Only plain locals live here, as libpng leaves on an error by a long jump.
bool readPngRows(std::span<const char> data, PngRows* out, int maxSide) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, warnPng);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, out, onPngInfo, onPngRow, onPngEnd);
    png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
    // Text, colour profiles and every chunk we don't draw with are skipped
    // unread: zTXt, iTXt and iCCP would be inflated, at up to a thousand
    // times their size. What libpng still keeps is bounded.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, 16);
    png_set_chunk_malloc_max(png, 64 * 1024);
    // libpng keeps the bytes it is handed; it does not write to them.
    auto* bytes = reinterpret_cast<png_bytep>(const_cast<char*>(data.data()));
    png_process_data(png, info, bytes, data.size());
    png_destroy_read_struct(&png, &info, nullptr);
    return out->ended && out->pass == out->finalPass && out->row == png_uint_32(out->height - 1);
}

// The bytes the rows take as stored, before expansion: what IDAT inflates to.
std::uint64_t storedRowBytes(ByteReader& r, std::uint64_t width, std::uint64_t height) {
    const std::uint64_t depth = r.u8(24);
    static constexpr int channels[7] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint64_t type = r.u8(25);
    const std::uint64_t samples = type < 7 ? std::uint64_t(std::max(channels[type], 1)) : 4;
    return height * (1 + (width * samples * std::min<std::uint64_t>(depth, 16) + 7) / 8);
}

} // namespace

void tellImageLibrary(const char* message) {
    if (libraryMessages)
        libraryMessages(message);
}

void setImageLibraryMessages(ImageLibraryMessages handler) {
    libraryMessages = handler;
}

IconSource pngInfo(ByteReader& r, int maxSide) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (!r.matches(0, pngSignature) || !r.matches(12, "IHDR"))
        return {};
    const std::uint32_t width = r.be32(16);
    const std::uint32_t height = r.be32(20);
    if (!r.ok() || width < 1 || height < 1 || width > std::uint32_t(maxSide) ||
        height > std::uint32_t(maxSide))
        return {};
    return {int(width), int(height), 32, IconSource::Format::Png};
}

int pngStoredBits(std::span<const char> data) {
    ByteReader r(data);
    const int depth = r.u8(24);
    const int type = r.u8(25);
    bool transparency = type == 4 || type == 6;
    // tRNS comes before the first IDAT.
    for (std::uint64_t at = 8; !transparency && r.ok();) {
        const std::uint64_t length = r.be32(at);
        if (!r.ok() || r.matches(at + 4, "IDAT") || r.matches(at + 4, "IEND"))
            break;
        transparency = r.matches(at + 4, "tRNS");
        at += 12 + length;
    }
    if (type == 3 || (type == 0 && !transparency && depth <= 8))
        return depth;
    return transparency ? 32 : 24;
}

std::optional<DecodedPixels> decodePng(std::span<const char> data, DecodeBudget& budget,
                                       int maxSide) {
    ByteReader r(data);
    const IconSource info = pngInfo(r, maxSide);
    if (info.width == 0)
        return {};
    // Charged up front: the pixels made or what the rows inflate to, if
    // more, and the bytes read. Nothing else is inflated.
    const std::uint64_t pixels = std::uint64_t(info.width) * std::uint64_t(info.height);
    const std::uint64_t stored =
        storedRowBytes(r, std::uint64_t(info.width), std::uint64_t(info.height));
    if (!budget.take(decodeCost(std::max(pixels * 4, stored) + std::uint64_t(data.size()))) ||
        !pngComplete(r))
        return {};
    DecodedPixels image;
    image.source = info;
    image.alpha = true;
    image.colour = newPixels(info.width, info.height);
    image.mask = newMaskBits(info.width, info.height);
    if (image.colour.isNull() || image.mask.isNull())
        return {};
    std::vector<png_bytep> rows(size_t(info.height));
    for (int y = 0; y < info.height; ++y)
        rows[size_t(y)] = reinterpret_cast<png_bytep>(image.colour.row(y));
    PngRows out{info.width, info.height, rows.data()};
    if (!readPngRows(data, &out, maxSide))
        return {};
    for (int y = 0; y < info.height; ++y)
        reconcileRow(image.colour.row(y), image.mask.row(y), info.width, true);
    return image;
}

} // namespace zendrilo
