// Resources of 16-bit NE (also icon libraries) files: the resource tree, the icon groups and the
// images they point at.
#include "fuzztarget.h"

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> file = fuzz::bytes(data, size);
    fuzz::checkEveryIcon(parseNeResources(file), file);
    return 0;
}
