/*
 * Picks a decoder by format name, then sets the alpha flag from the pixels that come back. The
 * budget is charged inside the decoder, so a failed attempt may still have used some of it.
 */
#include "engine/picturedecode.h"

#include "engine/pixelparts.h"

#include <algorithm>

namespace zendrilo {

namespace {

// Our own PNG decoder, within the budget: it skips text chunks, which a
// general reader would inflate unbounded.
std::optional<DecodedPicture> pngPicture(std::span<const char> file, DecodeBudget& budget) {
    std::optional<DecodedPixels> decoded = decodePng(file, budget, maxPictureSide);
    if (!decoded)
        return std::nullopt;
    // The depth comes from the file's bytes, as the decoded pixels are 32-bit whatever was stored;
    // false only holds the place until decodePicture scans them.
    return DecodedPicture{std::move(decoded->colour), pngStoredBits(file), false};
}

} // namespace

std::optional<DecodedPicture> decodePicture(std::span<const char> file, std::string_view format,
                                            DecodeBudget& budget) {
    std::optional<DecodedPicture> picture;
    if (format == "png")
        picture = pngPicture(file, budget);
    else if (format == "bmp")
        picture = decodeBmpPicture(file, budget);
    else if (format == "gif")
        picture = decodeGifPicture(file, budget);
    else if (format == "jpeg")
        picture = decodeJpegPicture(file, budget);
    // An unknown format name leaves picture empty and ends here too.
    if (!picture || picture->pixels.isNull())
        return std::nullopt;
    // Alpha is the top byte, so one comparison tests it: 0xFEFFFFFF counts, 0xFF000000 does not.
    picture->alpha = std::any_of(picture->pixels.argb.begin(), picture->pixels.argb.end(),
                                 [](std::uint32_t pixel) { return pixel < 0xFF000000; });
    return picture;
}

} // namespace zendrilo
