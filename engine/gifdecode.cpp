#include "engine/picturedecode.h"
#include "engine/pixelparts.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <memory>

namespace zendrilo {

namespace {

struct GifInput {
    std::span<const char> file;
    size_t at = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* input = static_cast<GifInput*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), input->file.size() - input->at);
    std::memcpy(out, input->file.data() + input->at, n);
    input->at += n;
    return int(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

// The first frame on the picture's canvas.
bool readFirstFrame(GifFileType* gif, std::span<const char> file, DecodeBudget& budget,
                    Pixels& pixels) {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) != GIF_OK)
            return false;
        if (record == TERMINATE_RECORD_TYPE)
            return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK)
                return false;
            while (block) {
                if (code == GRAPHICS_EXT_FUNC_CODE) {
                    GraphicsControlBlock control;
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                        transparent = control.TransparentColor;
                }
                if (DGifGetExtensionNext(gif, &block) != GIF_OK)
                    return false;
            }
            continue;
        }
        break; // an image
    }
    if (DGifGetImageDesc(gif) != GIF_OK)
        return false;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // The frame's rows are paid for too: they may reach past the canvas.
    const std::optional<std::uint64_t> cost = pictureCost(gif->SWidth, gif->SHeight, file.size());
    const std::optional<std::uint64_t> rows = pictureCost(frame.Width, frame.Height, 0);
    if (!colours || !cost || !rows || !budget.take(*cost) || !budget.take(*rows))
        return false;
    pixels = newPixels(gif->SWidth, gif->SHeight);
    if (pixels.isNull())
        return false;
    const auto colour = [colours](int index) -> std::uint32_t {
        if (index < 0 || index >= colours->ColorCount)
            return 0xFF000000;
        const GifColorType& c = colours->Colors[index];
        return 0xFF000000 | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
    };
    // The canvas starts as the transparent colour, clear, or else as the
    // background colour; a transparent pixel leaves it as it is. That is
    // what picture readers hand over.
    const std::uint32_t canvas = transparent != NO_TRANSPARENT_COLOR
                                     ? colour(transparent) & 0x00FFFFFF
                                     : colour(gif->SBackGroundColor);
    std::fill(pixels.argb.begin(), pixels.argb.end(), canvas);
    std::vector<GifPixelType> line(size_t(frame.Width));
    // An interlaced frame comes in four passes: every 8th row from 0, every
    // 8th from 4, every 4th from 2, every 2nd from 1.
    static constexpr int start[4] = {0, 4, 2, 1};
    static constexpr int step[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = frame.Interlace ? start[pass] : 0; y < frame.Height;
             y += frame.Interlace ? step[pass] : 1) {
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK)
                return false;
            const int row = frame.Top + y;
            if (row >= pixels.height)
                continue;
            std::uint32_t* out = pixels.row(row);
            for (int x = 0; x < frame.Width && frame.Left + x < pixels.width; ++x) {
                const int index = line[size_t(x)];
                if (index != transparent)
                    out[frame.Left + x] = colour(index);
            }
        }
    }
    return true;
}

} // namespace

std::optional<DecodedPicture> decodeGifPicture(std::span<const char> file, DecodeBudget& budget) {
    GifInput input{file};
    int error = 0;
    const GifFile gif(DGifOpen(&input, readGif, &error));
    if (!gif)
        return std::nullopt;
    // GIF holds 8 bits a pixel at most, whatever its palette's size.
    DecodedPicture picture{{}, 8, false};
    if (!readFirstFrame(gif.get(), file, budget, picture.pixels))
        return std::nullopt;
    return picture;
}

} // namespace zendrilo
