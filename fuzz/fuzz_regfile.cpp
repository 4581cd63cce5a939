// The settings file: ".reg" text that a person may have edited or carried
// over from another system. What parses must write out and read back as the
// same text.
#include "platform/io/registryformat.h"

#include <cstdint>
#include <cstdlib>

using namespace zendrilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<regfile::Key> root =
        regfile::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!root)
        return 0;
    const QByteArray written = regfile::serialize(*root);
    const std::optional<regfile::Key> again = regfile::parse(written);
    if (!again || regfile::serialize(*again) != written)
        std::abort();
    return 0;
}
