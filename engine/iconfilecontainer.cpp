#include "engine/bytereader.h"
#include "engine/iconcontainer.h"

#include <algorithm>

namespace zendrilo {

namespace {

constexpr quint16 iconType = 1;
constexpr quint16 cursorType = 2;
constexpr int iconFileEntrySize = 16; // ..., bytes in image, file offset
constexpr int groupEntrySize = 14;    // ..., bytes in image, RT_ICON ID

// A view of [offset, offset + size) cut at the end of data; empty when the
// offset lies beyond it.
QByteArrayView clamped(QByteArrayView data, quint64 offset, quint64 size) {
    if (offset >= quint64(data.size()))
        return {};
    return data.sliced(qsizetype(offset), qsizetype(std::min(size, data.size() - offset)));
}

// The 6-byte header shared by icon files and icon groups: reserved 0, type,
// image count. Returns the count, or 0 for anything else.
quint16 directoryCount(QByteArrayView directory, bool cursorAllowed) {
    ByteReader r(directory);
    const quint16 reserved = r.u16(0);
    const quint16 type = r.u16(2);
    const quint16 count = r.u16(4);
    if (!r.ok() || reserved != 0 || !(type == iconType || (cursorAllowed && type == cursorType)))
        return 0;
    return count;
}

// A RIFF chunk walk over [begin, end): the data of the first chunk with the
// given ID (and, for a LIST, the given list type).
std::optional<ByteSpan> findChunk(ByteReader& r, quint64 begin, quint64 end, QByteArrayView id,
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

} // namespace

std::optional<quint64> newExecutableHeader(QByteArrayView file, QByteArrayView signature) {
    ByteReader r(file);
    const quint64 header = r.u32(0x3C);
    if (!r.matches(0, "MZ") || !r.matches(header, signature))
        return {};
    return header;
}

std::optional<IconContainer> parseIconFile(QByteArrayView file) {
    if (directoryCount(file, true) == 0)
        return {};
    IconContainer container;
    container.kind = IconContainer::Kind::IconFile;
    container.groups.push_back({0, quint64(file.size())});
    return container;
}

// RIFF "ACON": the frames are the "icon" chunks of the "LIST" "fram" chunk,
// each an icon or cursor file.
std::optional<IconContainer> parseAnimatedCursor(QByteArrayView file) {
    ByteReader r(file);
    if (!r.matches(0, "RIFF") || !r.matches(8, "ACON"))
        return {};
    const quint64 end = std::min<quint64>(r.size(), 8 + quint64(r.u32(4)));
    const std::optional<ByteSpan> frames = findChunk(r, 12, end, "LIST", "fram");
    if (!frames)
        return {};
    const std::optional<ByteSpan> first =
        findChunk(r, frames->offset + 4, frames->offset + frames->size, "icon");
    if (!first || directoryCount(clamped(file, first->offset, first->size), true) == 0)
        return {};
    IconContainer container;
    container.kind = IconContainer::Kind::IconFile;
    container.groups.push_back(*first);
    return container;
}

std::optional<IconContainer> parseIconContainer(QByteArrayView file) {
    if (file.startsWith("MZ")) {
        if (std::optional<IconContainer> pe = parsePeResources(file))
            return pe;
        return parseNeResources(file);
    }
    if (file.startsWith("RIFF"))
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
        if (file.startsWith(picture.magic)) {
            IconContainer container;
            container.kind = IconContainer::Kind::Picture;
            container.pictureFormat = picture.format;
            container.groups.push_back({0, quint64(file.size())});
            return container;
        }
    }
    return parseIconFile(file);
}

GroupDirectory groupDirectory(const IconContainer& container, QByteArrayView file, size_t group) {
    const ByteSpan span = container.groups.at(group);
    const QByteArrayView directory = clamped(file, span.offset, span.size);
    const bool resources = container.kind == IconContainer::Kind::Resources;
    const int count = std::min<int>(directoryCount(directory, !resources), maxImagesPerIcon);
    const int entrySize = resources ? groupEntrySize : iconFileEntrySize;
    ByteReader r(directory);
    GroupDirectory result;
    result.type = count > 0 ? r.u16(2) : iconType;
    for (int i = 0; i < count; ++i) {
        const quint64 entry = 6 + quint64(i) * entrySize;
        if (!r.contains(entry, entrySize))
            break;
        const quint32 bytes = r.u32(entry + 8);
        QByteArrayView image;
        if (resources) {
            const auto found = container.images.find(quint16(r.u16(entry + 12) & container.idMask));
            if (found == container.images.end())
                continue;
            const ByteSpan stored = found->second;
            image = clamped(file, stored.offset, container.groupByteCounts ? bytes : stored.size);
        } else {
            image = clamped(directory, r.u32(entry + 12), bytes);
        }
        if (image.isEmpty())
            continue;
        const DirectoryEntry fields{r.u8(entry),     r.u8(entry + 1),  r.u8(entry + 2),
                                    r.u8(entry + 3), r.u16(entry + 4), r.u16(entry + 6)};
        result.entries.push_back({fields, image});
    }
    return result;
}

std::vector<QByteArrayView> groupImages(const IconContainer& container, QByteArrayView file,
                                        size_t group) {
    std::vector<QByteArrayView> images;
    for (const GroupEntry& entry : groupDirectory(container, file, group).entries)
        images.push_back(entry.image);
    return images;
}

} // namespace zendrilo
