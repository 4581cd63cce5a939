#include "engine/iconcontainer.h"

namespace zendrilo {

namespace {

constexpr quint16 rtIcon = 0x8003;
constexpr quint16 rtGroupIcon = 0x800E;
constexpr quint16 integerId = 0x8000;
// Offsets are stored in units of 1 << shift; beyond this no file could reach.
constexpr quint16 maxAlignmentShift = 31;

} // namespace

// The 16-bit resource table: an alignment shift, then type blocks (type ID,
// count, 4 reserved bytes) each followed by count 12-byte entries (offset,
// length, flags, ID, handle, usage), ended by a type ID of 0. Offsets and
// lengths are in alignment units: the real byte offset is offset << shift.
std::optional<IconContainer> parseNeResources(ByteSource& file) {
    const std::optional<quint64> header = newExecutableHeader(file, "NE");
    if (!header)
        return {};
    const quint64 ne = *header;
    SourceReader r(file);
    const quint64 table = ne + r.u16(ne + 0x24);
    const quint16 shift = r.u16(table);
    if (!r.ok() || shift > maxAlignmentShift)
        return {};

    IconContainer container;
    container.kind = IconContainer::Kind::Resources;
    container.idMask = 0x7FFF;
    container.groupByteCounts = true;
    quint64 entries = 0;
    // Each block moves on by at least 8 bytes and reading stops at the end of
    // the file, so this ends.
    for (quint64 at = table + 2;;) {
        const quint16 type = r.u16(at);
        const quint16 count = r.u16(at + 2);
        if (!r.ok() || type == 0)
            break;
        if (count > maxResourceEntries - entries) {
            container.entriesCapped = true;
            break;
        }
        entries += count;
        at += 8;
        for (quint64 i = 0; i < count && r.contains(at + 12 * i, 12); ++i) {
            const quint64 entry = at + 12 * i;
            const ByteSpan span{quint64(r.u16(entry)) << shift, quint64(r.u16(entry + 2)) << shift};
            const quint16 id = r.u16(entry + 6);
            if (span.size == 0 || !r.contains(span.offset, 0))
                continue;
            // Named groups count too: index order is the table's order.
            if (type == rtGroupIcon)
                container.groups.push_back(span);
            else if (type == rtIcon && (id & integerId))
                container.images.emplace(quint16(id & container.idMask), span);
        }
        at += 12 * quint64(count);
    }
    if (container.groups.empty())
        return {};
    return container;
}

std::optional<IconContainer> parseNeResources(QByteArrayView file) {
    ByteSource source(QByteArray::fromRawData(file.data(), file.size()));
    return parseNeResources(source);
}

} // namespace zendrilo
