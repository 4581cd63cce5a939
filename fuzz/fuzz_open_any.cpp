// The whole extraction as the program runs it on a file of any kind: icon 0,
// 1, 2, … until there is none.
#include "engine/extractionrun.h"
#include "fuzztarget.h"

#include <cstdlib>

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const char> file = fuzz::bytes(data, size);
    // Each call parses the bytes afresh; a few icons are enough to cover the
    // index handling.
    for (quint16 index = 0; index < 8; ++index) {
        const Extracted extracted = extractIconFromBytes(file, index);
        if (extracted.status != ExtractStatus::Found) {
            // "Not an icon source" can only be the answer from the start.
            if (index > 0 && extracted.status == ExtractStatus::NotIconSource)
                std::abort();
            break;
        }
        fuzz::check(extracted.icon);
    }
    return 0;
}
