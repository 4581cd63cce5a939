#include "engine/pixelparts.h"

#include <bit>
#include <cstring>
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

struct PngInput {
    const unsigned char* data;
    size_t size;
    size_t at;
};

void readPng(png_structp png, png_bytep out, size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > input->size - input->at)
        png_error(png, "cut short");
    std::memcpy(out, input->data + input->at, length);
    input->at += length;
}

ImageLibraryMessages libraryMessages = nullptr;

void tell(const char* kind, png_const_charp message) {
    if (!libraryMessages)
        return;
    std::string line = kind;
    line += message;
    libraryMessages(line.c_str());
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

// Rows as ARGB32 in memory order, the stored values kept: no gamma or colour
// space applied, 16-bit samples rounded to 8. Only plain locals live here, as
// libpng leaves on an error by a long jump.
bool readPngRows(PngInput* input, int width, int height, png_bytep* rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failPng, warnPng);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, input, readPng);
    png_set_user_limits(png, maxPngSide, maxPngSide);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != png_uint_32(width) ||
        png_get_image_height(png, info) != png_uint_32(height))
        png_error(png, "size");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    if constexpr (std::endian::native == std::endian::little)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "layout");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

void setImageLibraryMessages(ImageLibraryMessages handler) {
    libraryMessages = handler;
}

IconSource pngInfo(ByteReader& r) {
    // The signature, then the IHDR chunk: length, type, width, height.
    if (!r.matches(0, pngSignature) || !r.matches(12, "IHDR"))
        return {};
    const std::uint32_t width = r.be32(16);
    const std::uint32_t height = r.be32(20);
    if (!r.ok() || width < 1 || height < 1 || width > maxPngSide || height > maxPngSide)
        return {};
    return {int(width), int(height), 32, IconSource::Format::Png};
}

std::optional<DecodedPixels> decodePng(std::span<const char> data, DecodeBudget& budget) {
    ByteReader r(data);
    const IconSource info = pngInfo(r);
    if (info.width == 0 ||
        !budget.take(
            decodeCost(std::uint64_t(info.width) * info.height * 4 + std::uint64_t(data.size()))) ||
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
    PngInput input{reinterpret_cast<const unsigned char*>(data.data()), size_t(data.size()), 0};
    if (!readPngRows(&input, info.width, info.height, rows.data()))
        return {};
    for (int y = 0; y < info.height; ++y)
        reconcileRow(image.colour.row(y), image.mask.row(y), info.width);
    return image;
}

} // namespace zendrilo
