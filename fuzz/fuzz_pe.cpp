// Resources of PE32 and PE32+ files: the resource tree, the icon groups and the
// images they point at.
#include "fuzzcheck.h"
#include "platform/iconcontainer.h"

using namespace zendrilo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView file = fuzz::bytes(data, size);
    const std::optional<IconContainer> container = parsePeResources(file);
    if (!container)
        return 0;
    DecodeBudget budget(quint64(1) << 30);
    for (size_t group = 0; group < container->groups.size(); ++group)
        if (const std::optional<Icon> icon =
                iconFromImages(groupImages(*container, file, group), budget))
            fuzz::check(*icon);
    return 0;
}
