#include "engine/iconcontainer.h"

namespace zendrilo {

namespace {

constexpr std::uint16_t rtIcon = 0x8003;
constexpr std::uint16_t rtGroupIcon = 0x800E;
constexpr std::uint16_t integerId = 0x8000;
// Offsets are stored in units of 1 << shift; beyond this no file could reach.
constexpr std::uint16_t maxAlignmentShift = 31;

} // namespace

// The 16-bit resource table: an alignment shift, then type blocks (type ID,
// count, 4 reserved bytes) each followed by count 12-byte entries (offset,
// length, flags, ID, handle, usage), ended by a type ID of 0. Offsets and
// lengths are in alignment units: the real byte offset is offset << shift.
std::optional<IconContainer> parseNeResources(ByteSource& file) {
    const std::optional<std::uint64_t> header = newExecutableHeader(file, "NE");
    if (!header)
        return {};
    const std::uint64_t ne = *header;
    SourceReader r(file);
    const std::uint64_t table = ne + r.u16(ne + 0x24);
    const std::uint16_t shift = r.u16(table);
    if (!r.ok() || shift > maxAlignmentShift)
        return {};

    IconContainer container;
    container.kind = IconContainer::Kind::Resources;
    container.idMask = 0x7FFF;
    container.groupByteCounts = true;
    std::uint64_t entries = 0;
    // Each block moves on by at least 8 bytes and reading stops at the end of
    // the file, so this ends.
    for (std::uint64_t at = table + 2;;) {
        const std::uint16_t type = r.u16(at);
        const std::uint16_t count = r.u16(at + 2);
        if (!r.ok() || type == 0)
            break;
        if (count > maxResourceEntries - entries) {
            container.entriesCapped = true;
            break;
        }
        entries += count;
        at += 8;
        for (std::uint64_t i = 0; i < count && r.contains(at + 12 * i, 12); ++i) {
            const std::uint64_t entry = at + 12 * i;
            const ByteSpan span{std::uint64_t(r.u16(entry)) << shift,
                                std::uint64_t(r.u16(entry + 2)) << shift};
            const std::uint16_t id = r.u16(entry + 6);
            if (span.size == 0 || !r.contains(span.offset, 0))
                continue;
            // Named groups count too: index order is the table's order.
            if (type == rtGroupIcon)
                container.groups.push_back(span);
            else if (type == rtIcon && (id & integerId))
                container.images.emplace(std::uint16_t(id & container.idMask), span);
        }
        at += 12 * std::uint64_t(count);
    }
    if (container.groups.empty())
        return {};
    return container;
}

std::optional<IconContainer> parseNeResources(std::span<const char> file) {
    ByteSource source(file);
    return parseNeResources(source);
}

} // namespace zendrilo
