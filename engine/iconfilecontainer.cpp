#include "engine/iconcontainer.h"

#include <algorithm>

namespace zendrilo {

namespace {

constexpr quint16 iconType = 1;
constexpr quint16 cursorType = 2;
constexpr int iconFileEntrySize = 16; // ..., bytes in image, file offset
constexpr int groupEntrySize = 14;    // ..., bytes in image, RT_ICON ID

// [offset, offset + size) cut at limit; empty when the offset lies at or
// beyond it.
ByteSpan clamped(quint64 offset, quint64 size, quint64 limit) {
    if (offset >= limit)
        return {};
    return {offset, std::min(size, limit - offset)};
}

// The 6-byte header shared by icon files and icon groups: reserved 0, type,
// image count. Returns the count, or 0 for anything else.
quint16 directoryCount(ByteSource& file, ByteSpan directory, bool cursorAllowed) {
    SourceReader r(file);
    if (directory.size < 6)
        return 0;
    const quint16 reserved = r.u16(directory.offset);
    const quint16 type = r.u16(directory.offset + 2);
    const quint16 count = r.u16(directory.offset + 4);
    if (!r.ok() || reserved != 0 || !(type == iconType || (cursorAllowed && type == cursorType)))
        return 0;
    return count;
}

// A RIFF chunk walk over [begin, end): the data of the first chunk with the
// given ID (and, for a LIST, the given list type).
std::optional<ByteSpan> findChunk(SourceReader& r, quint64 begin, quint64 end, QByteArrayView id,
                                  QByteArrayView listType = {}) {
    // Every step moves on by at least 8 bytes, so the walk ends.
    for (quint64 at = begin; at + 8 <= end;) {
        const quint64 size = r.u32(at + 4);
        if (!r.ok())
            return {};
        const quint64 data = at + 8;
        if (r.matches(at, id) && (listType.isEmpty() || r.matches(data, listType)))
            return ByteSpan{data, std::min(size, end - data)};
        at = data + size + (size & 1); // chunks are padded to an even size
    }
    return {};
}

ByteSource memorySource(QByteArrayView file) {
    return ByteSource(QByteArray::fromRawData(file.data(), file.size()));
}

} // namespace

std::optional<quint64> newExecutableHeader(ByteSource& file, QByteArrayView signature) {
    SourceReader r(file);
    const quint64 header = r.u32(0x3C);
    if (!r.matches(0, "MZ") || !r.matches(header, signature))
        return {};
    return header;
}

std::optional<IconContainer> parseIconFile(ByteSource& file) {
    if (directoryCount(file, {0, file.size()}, true) == 0)
        return {};
    IconContainer container;
    container.kind = IconContainer::Kind::IconFile;
    container.groups.push_back({0, file.size()});
    return container;
}

// RIFF "ACON": the frames are the "icon" chunks of the "LIST" "fram" chunk,
// each an icon or cursor file.
std::optional<IconContainer> parseAnimatedCursor(ByteSource& file) {
    SourceReader r(file);
    if (!r.matches(0, "RIFF") || !r.matches(8, "ACON"))
        return {};
    const quint64 end = std::min<quint64>(r.size(), 8 + quint64(r.u32(4)));
    const std::optional<ByteSpan> frames = findChunk(r, 12, end, "LIST", "fram");
    if (!frames)
        return {};
    const std::optional<ByteSpan> first =
        findChunk(r, frames->offset + 4, frames->offset + frames->size, "icon");
    if (!first || directoryCount(file, clamped(first->offset, first->size, file.size()), true) == 0)
        return {};
    IconContainer container;
    container.kind = IconContainer::Kind::IconFile;
    container.groups.push_back(*first);
    return container;
}

std::optional<IconContainer> parseIconContainer(ByteSource& file) {
    char head[8] = {};
    const quint64 headSize = std::min<quint64>(sizeof head, file.size());
    if (!file.copy(0, headSize, head))
        return {};
    const QByteArrayView start(head, qsizetype(headSize));
    if (start.startsWith("MZ")) {
        if (std::optional<IconContainer> pe = parsePeResources(file))
            return pe;
        return parseNeResources(file);
    }
    if (start.startsWith("RIFF"))
        return parseAnimatedCursor(file);
    struct Signature {
        QByteArrayView magic;
        const char* format;
    };
    static const Signature pictures[] = {
        {"\x89PNG\r\n\x1a\n", "png"}, {"GIF87a", "gif"}, {"GIF89a", "gif"},
        {"\xFF\xD8\xFF", "jpeg"},     {"BM", "bmp"},
    };
    for (const Signature& picture : pictures) {
        if (start.startsWith(picture.magic)) {
            IconContainer container;
            container.kind = IconContainer::Kind::Picture;
            container.pictureFormat = picture.format;
            container.groups.push_back({0, file.size()});
            return container;
        }
    }
    return parseIconFile(file);
}

std::optional<IconContainer> parseIconFile(QByteArrayView file) {
    ByteSource source = memorySource(file);
    return parseIconFile(source);
}

std::optional<IconContainer> parseAnimatedCursor(QByteArrayView file) {
    ByteSource source = memorySource(file);
    return parseAnimatedCursor(source);
}

std::optional<IconContainer> parseIconContainer(QByteArrayView file) {
    ByteSource source = memorySource(file);
    return parseIconContainer(source);
}

std::vector<GroupEntry> groupEntries(const IconContainer& container, ByteSource& file,
                                     size_t group) {
    const ByteSpan span = container.groups.at(group);
    const ByteSpan directory = clamped(span.offset, span.size, file.size());
    const bool resources = container.kind == IconContainer::Kind::Resources;
    const int entrySize = resources ? groupEntrySize : iconFileEntrySize;
    // Entries past the directory's end are not there; the whole table is
    // read at once.
    const int count = int(
        std::min<quint64>({directoryCount(file, directory, !resources), quint64(maxImagesPerIcon),
                           (std::max<quint64>(directory.size, 6) - 6) / quint64(entrySize)}));
    std::vector<GroupEntry> entries;
    const std::optional<QByteArray> table =
        file.bytes(directory.offset + 6, quint64(count) * quint64(entrySize));
    if (count == 0 || !table)
        return entries;
    const auto* p = reinterpret_cast<const uchar*>(table->constData());
    auto u16 = [](const uchar* q) { return quint16(q[0] | q[1] << 8); };
    auto u32 = [](const uchar* q) {
        return quint32(q[0]) | quint32(q[1]) << 8 | quint32(q[2]) << 16 | quint32(q[3]) << 24;
    };
    for (int i = 0; i < count; ++i, p += entrySize) {
        GroupEntry entry;
        entry.width = p[0];
        entry.height = p[1];
        entry.colourCount = p[2];
        entry.planes = u16(p + 4);
        entry.bitCount = u16(p + 6);
        const quint32 bytes = u32(p + 8);
        if (resources) {
            const auto found = container.images.find(quint16(u16(p + 12) & container.idMask));
            if (found == container.images.end())
                continue;
            const ByteSpan stored = found->second;
            entry.span = clamped(stored.offset, container.groupByteCounts ? bytes : stored.size,
                                 file.size());
        } else {
            // Offsets count from the start of the icon file, which an
            // animated cursor holds as one of its chunks.
            const ByteSpan within = clamped(u32(p + 12), bytes, directory.size);
            entry.span = {directory.offset + within.offset, within.size};
        }
        if (entry.span.size > 0)
            entries.push_back(entry);
    }
    return entries;
}

std::vector<QByteArrayView> groupImages(const IconContainer& container, QByteArrayView file,
                                        size_t group) {
    ByteSource source = memorySource(file);
    std::vector<QByteArrayView> images;
    for (const GroupEntry& entry : groupEntries(container, source, group))
        images.push_back(file.sliced(qsizetype(entry.span.offset), qsizetype(entry.span.size)));
    return images;
}

} // namespace zendrilo
