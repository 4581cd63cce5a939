#include "engine/picturedecode.h"
#include "engine/pixelparts.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <string>

namespace zendrilo {

namespace {

// libjpeg's default handlers print to stderr and end the process; ours
// leave the decode and hand the message to the program's hook.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf leave;
};

void tellJpeg(j_common_ptr info, const char* kind) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::string line = kind;
    line += text;
    tellImageLibrary(line.c_str());
}

[[noreturn]] void failJpeg(j_common_ptr info) {
    tellJpeg(info, "libjpeg error: ");
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->leave, 1);
}

void warnJpeg(j_common_ptr info, int level) {
    if (level < 0)
        tellJpeg(info, "libjpeg warning: ");
}

// Adobe's CMYK is stored inverted: each channel is already 255 - ink.
std::uint32_t fromCmyk(const JSAMPLE* p) {
    const std::uint32_t k = p[3];
    return 0xFF000000 | (p[0] * k / 255) << 16 | (p[1] * k / 255) << 8 | (p[2] * k / 255);
}

// Only plain data here: longjmp passes over no destructor.
bool readJpeg(jpeg_decompress_struct& info, JpegErrors& errors, std::span<const char> file,
              DecodeBudget& budget, Pixels& pixels, int& bits) {
    if (setjmp(errors.leave))
        return false;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()),
                 static_cast<unsigned long>(file.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return false;
    const std::optional<std::uint64_t> cost =
        pictureCost(info.image_width, info.image_height, file.size());
    if (!cost || !budget.take(*cost))
        return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // Bytes B, G, R, A: a little-endian ARGB32 pixel as it stands.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    bits = info.num_components == 1 ? 8 : 24;
    jpeg_start_decompress(&info);
    pixels = newPixels(int(info.output_width), int(info.output_height));
    if (pixels.isNull())
        return false;
    while (info.output_scanline < info.output_height) {
        std::uint32_t* row = pixels.row(int(info.output_scanline));
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            return false;
        // Four bytes a pixel either way; CMYK is turned in place.
        if (cmyk)
            for (JDIMENSION x = 0; x < info.output_width; ++x)
                row[x] = fromCmyk(reinterpret_cast<const JSAMPLE*>(row + x));
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

std::optional<DecodedPicture> decodeJpegPicture(std::span<const char> file, DecodeBudget& budget) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = failJpeg;
    errors.manager.emit_message = warnJpeg;
    jpeg_create_decompress(&info);
    // A progressive file keeps its coefficients for the whole picture: that
    // is bounded apart from the pixels.
    info.mem->max_memory_to_use = 256L << 20;
    DecodedPicture picture;
    const bool read = readJpeg(info, errors, file, budget, picture.pixels, picture.bits);
    jpeg_destroy_decompress(&info);
    if (!read)
        return std::nullopt;
    return picture;
}

} // namespace zendrilo
