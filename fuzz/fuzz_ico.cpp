// Icon and cursor files: the directory, the image choice and the decoding.
#include "fuzztarget.h"

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> file = fuzz::bytes(data, size);
    fuzz::checkEveryIcon(parseIconFile(file), file);
    return 0;
}
