// A BMP, GIF, JPEG or PNG picture, as the content names it, decoded.
#include "engine/iconcontainer.h"
#include "engine/picturedecode.h"
#include "fuzztarget.h"

#include <algorithm>
#include <cstdlib>

using namespace zendrilo;

// Input that is no picture, or that the decoder refuses, is a normal result and returns 0. Only a
// decoded picture that breaks one of the checks below aborts the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> file(reinterpret_cast<const char*>(data), size);
    const std::optional<IconContainer> container = parseIconContainer(file);
    if (!container || container->kind != IconContainer::Kind::Picture)
        return 0;
    DecodeBudget budget(quint64(64) << 20);
    const std::optional<DecodedPicture> picture =
        decodePicture(file, container->pictureFormat, budget);
    if (!picture)
        return 0;
    const Pixels& pixels = picture->pixels;
    // The side checks come first, so zero, negative or oversized sides never reach the
    // multiplication, which runs in size_t. The pixels must be packed without row padding: 3 x 2
    // means exactly 6 entries.
    const bool sound = pixels.width >= 1 && pixels.height >= 1 && pixels.width <= maxPictureSide &&
                       pixels.height <= maxPictureSide &&
                       pixels.argb.size() == size_t(pixels.width) * size_t(pixels.height);
    const bool depth = picture->bits == 1 || picture->bits == 2 || picture->bits == 4 ||
                       picture->bits == 8 || picture->bits == 16 || picture->bits == 24 ||
                       picture->bits == 32;
    // Alpha fills the top byte, so 0xFEFFFFFF counts as see-through and 0xFF000000 as opaque. The
    // decoder's flag must match in both directions.
    const bool alpha = std::any_of(pixels.argb.begin(), pixels.argb.end(),
                                   [](std::uint32_t p) { return p < 0xFF000000; });
    if (!sound || !depth || alpha != picture->alpha)
        std::abort();
    return 0;
}
