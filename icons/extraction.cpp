/*
 * Steps through a file's icons by calling extractIcon with rising indexes, passing each result to
 * the callback.
 */
#include "icons/extraction.h"

#include "platform/iconextract.h"

#include <limits>

namespace zendrilo {

int forEachIcon(const QString& path, const std::function<bool(quint16 index, Icon icon)>& take) {
    constexpr int lastIndex = std::numeric_limits<quint16>::max();
    int count = 0;
    // An int can reach 65536 and end the loop, where a quint16 would wrap to 0.
    for (int index = 0; index <= lastIndex; ++index) {
        Extracted extracted = extractIcon(path, quint16(index));
        if (extracted.status != ExtractStatus::Found)
            break;
        // Counted before the call, so an icon whose take returns false is included.
        ++count;
        if (!take(quint16(index), std::move(extracted.icon)))
            break;
    }
    return count;
}

} // namespace zendrilo
