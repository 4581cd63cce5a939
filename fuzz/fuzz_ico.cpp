// Icon and cursor files: the directory, the image choice and the decoding.
#include "fuzzcheck.h"
#include "platform/iconcontainer.h"

using namespace zendrilo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView file = fuzz::bytes(data, size);
    const std::optional<IconContainer> container = parseIconFile(file);
    if (!container)
        return 0;
    DecodeBudget budget(quint64(1) << 30);
    if (const std::optional<Icon> icon = iconFromImages(groupImages(*container, file, 0), budget))
        fuzz::check(*icon);
    return 0;
}
