// The settings file: ".reg" text that a person may have edited or carried
// over from another system. What parses must write out and read back as the
// same text, and must read the same when it comes in small pieces with only
// one branch kept.
#include "platform/io/registryformat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zendrilo;

namespace {

QByteArray keyText(const regfile::Key* key) {
    regfile::Key root;
    if (key)
        root.subkeys.push_back(*key);
    return regfile::serialize(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<regfile::Key> root = regfile::parse(bytes);

    // Pieces of 1 to 16 bytes, by the input's first byte; the branch is the
    // first key's first subkey, as far as there are any.
    const qint64 step = size > 0 ? data[0] % 16 + 1 : 1;
    qsizetype at = 0;
    const regfile::ReadFunction read = [&](char* to, qint64 max) {
        const qint64 n = std::min({max, step, qint64(bytes.size() - at)});
        std::memcpy(to, bytes.constData() + at, size_t(n));
        at += qsizetype(n);
        return n;
    };
    QStringList branch;
    for (const regfile::Key* key = root ? &*root : nullptr;
         key && !key->subkeys.empty() && branch.size() < 2; key = &key->subkeys.front())
        branch.append(key->subkeys.front().name);
    const std::optional<regfile::Key> part = regfile::parse(read, nullptr, branch);
    if (part.has_value() != root.has_value())
        std::abort();
    if (!root)
        return 0;
    if (keyText(part->find(branch)) != keyText(root->find(branch)))
        std::abort();

    const QByteArray written = regfile::serialize(*root);
    const std::optional<regfile::Key> again = regfile::parse(written);
    if (!again || regfile::serialize(*again) != written)
        std::abort();
    return 0;
}
