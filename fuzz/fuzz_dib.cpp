// One stored icon image: DIB or PNG, probed, decoded and brought to size.
#include "fuzztarget.h"

#include <cstdlib>

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> image = fuzz::bytes(data, size);
    const std::optional<IconSource> probed = probeIconImage(image);
    DecodeBudget budget(quint64(1) << 30);
    std::optional<DecodedPixels> decoded = decodeIconPixels(image, budget);
    if (!decoded)
        return 0;
    // What decodes was offered by the probe with the same size and depth.
    if (!probed || probed->width != decoded->source.width ||
        probed->height != decoded->source.height || probed->bits != decoded->source.bits)
        std::abort();
    fuzz::check(toStandardSize(std::move(*decoded)));
    return 0;
}
