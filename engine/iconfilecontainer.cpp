/*
 * Recognises a file by its first bytes, describes it as an IconContainer whose groups are byte
 * ranges, and later reads a group's directory to find its images. parseIconContainer picks the
 * parser. groupEntries and groupImages then need that container together with the same file, since
 * the groups are offsets into it. Icon files and resource groups share the directory code and
 * differ in entry size and in how an entry's last field leads to the image. Ranges are cut at the
 * file's end before use, so a directory that claims too much yields shorter or fewer images. The
 * span overloads wrap the memory in a ByteSource and call the ByteSource versions.
 */
#include "engine/iconcontainer.h"

#include <algorithm>

namespace zendrilo {

namespace {

constexpr std::uint16_t iconType = 1;
constexpr std::uint16_t cursorType = 2;
constexpr int iconFileEntrySize = 16; // ..., bytes in image, file offset
constexpr int groupEntrySize = 14;    // ..., bytes in image, RT_ICON ID

// [offset, offset + size) cut at limit; empty when the offset lies at or
// beyond it.
ByteSpan clamped(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    // Tested first because limit - offset would wrap around for an offset past the limit.
    // Comparing the size with the room left also avoids forming offset + size, which could
    // overflow. With a limit of 100, offset 90 and size 50 give {90, 10}.
    if (offset >= limit)
        return {};
    return {offset, std::min(size, limit - offset)};
}

// The 6-byte header shared by icon files and icon groups: reserved 0, type,
// image count. Returns the count, or 0 for anything else.
std::uint16_t directoryCount(ByteSource& file, ByteSpan directory, bool cursorAllowed) {
    SourceReader r(file);
    // A range too short for the header counts as empty even if the file goes on after it, so that
    // neighbouring bytes aren't taken for a count.
    if (directory.size < 6)
        return 0;
    const std::uint16_t reserved = r.u16(directory.offset);
    const std::uint16_t type = r.u16(directory.offset + 2);
    const std::uint16_t count = r.u16(directory.offset + 4);
    if (!r.ok() || reserved != 0 || !(type == iconType || (cursorAllowed && type == cursorType)))
        return 0;
    return count;
}

// A RIFF chunk walk over [begin, end): the data of the first chunk with the
// given ID (and, for a LIST, the given list type).
std::optional<ByteSpan> findChunk(SourceReader& r, std::uint64_t begin, std::uint64_t end,
                                  std::string_view id, std::string_view listType = {}) {
    // Every step moves on by at least 8 bytes, so the walk ends.
    for (std::uint64_t at = begin; at + 8 <= end;) {
        // The size field follows the 4-byte ID and doesn't count these 8 header bytes.
        const std::uint64_t size = r.u32(at + 4);
        if (!r.ok())
            return {};
        const std::uint64_t data = at + 8;
        // The loop condition ensures data <= end, so the subtraction can't wrap. For a LIST the
        // returned range still starts with the list type, which the caller has to step over.
        if (r.matches(at, id) && (listType.empty() || r.matches(data, listType)))
            return ByteSpan{data, std::min(size, end - data)};
        // A chunk at 12 with 5 data bytes has them at 20 to 24 and a padding byte at 25, so the
        // next one starts at 26. The sum is made in 64 bits: a huge claimed size moves past the
        // end and stops the loop instead of wrapping back.
        at = data + size + (size & 1); // chunks are padded to an even size
    }
    return {};
}

ByteSource memorySource(std::span<const char> file) {
    return ByteSource(file);
}

} // namespace

// An MZ file stores the offset of its newer header at 0x3C. The offset is returned when the file
// starts with MZ and the given signature stands at that place, so the signature decides which
// newer format is accepted.
std::optional<std::uint64_t> newExecutableHeader(ByteSource& file, std::string_view signature) {
    SourceReader r(file);
    const std::uint64_t header = r.u32(0x3C);
    if (!r.matches(0, "MZ") || !r.matches(header, signature))
        return {};
    return header;
}

// Checks no more than the 6-byte header; the entries are read later by groupEntries. The whole
// file becomes the one group, so its offset 0 makes the entries' offsets plain file offsets.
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
    // The RIFF size counts from byte 8, hence the 8 added, in 64 bits so that a size near 4 GiB
    // can't wrap. The chunks start at 12, after "RIFF", the size and "ACON".
    const std::uint64_t end = std::min<std::uint64_t>(r.size(), 8 + std::uint64_t(r.u32(4)));
    const std::optional<ByteSpan> frames = findChunk(r, 12, end, "LIST", "fram");
    if (!frames)
        return {};
    // The 4 skips the "fram" list type, which comes before the list's chunks. The first frame
    // alone stands for the cursor.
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
    // Eight bytes hold the longest signature, that of PNG. For a shorter file the view has just
    // the bytes present, and starts_with fails for a signature longer than that.
    const std::uint64_t headSize = std::min<std::uint64_t>(sizeof head, file.size());
    if (!file.copy(0, headSize, head))
        return {};
    const std::string_view start(head, size_t(headSize));
    if (start.starts_with("MZ")) {
        // PE is tried first. An MZ file without usable PE resources gets the NE parser's answer,
        // whatever it is, and isn't tried as another format.
        if (std::optional<IconContainer> pe = parsePeResources(file))
            return pe;
        return parseNeResources(file);
    }
    if (start.starts_with("RIFF"))
        return parseAnimatedCursor(file);
    struct Signature {
        std::string_view magic;
        const char* format;
    };
    static const Signature pictures[] = {
        {"\x89PNG\r\n\x1a\n", "png"}, {"GIF87a", "gif"}, {"GIF89a", "gif"},
        {"\xFF\xD8\xFF", "jpeg"},     {"BM", "bmp"},
    };
    for (const Signature& picture : pictures) {
        if (start.starts_with(picture.magic)) {
            IconContainer container;
            container.kind = IconContainer::Kind::Picture;
            container.pictureFormat = picture.format;
            container.groups.push_back({0, file.size()});
            return container;
        }
    }
    // Icon files have no distinctive signature, just a zero word, a type and a count, so this
    // check comes after the others.
    return parseIconFile(file);
}

std::optional<IconContainer> parseIconFile(std::span<const char> file) {
    ByteSource source = memorySource(file);
    return parseIconFile(source);
}

std::optional<IconContainer> parseAnimatedCursor(std::span<const char> file) {
    ByteSource source = memorySource(file);
    return parseAnimatedCursor(source);
}

std::optional<IconContainer> parseIconContainer(std::span<const char> file) {
    ByteSource source = memorySource(file);
    return parseIconContainer(source);
}

namespace {

// 0xFFFF is the largest count a directory header can state, so the cap has an effect for resource
// groups but none for icon files.
std::uint64_t imageCap(const IconContainer& container) {
    return container.kind == IconContainer::Kind::Resources ? std::uint64_t(maxImagesPerIcon)
                                                            : std::uint64_t(0xFFFF);
}

} // namespace

// Compares the count stated in the header, before any cut. groupEntries stops at the cap without a
// sign, so this is how a caller can tell that images were left out.
bool groupOverImageCap(const IconContainer& container, ByteSource& file, size_t group) {
    const ByteSpan span = container.groups.at(group);
    const bool resources = container.kind == IconContainer::Kind::Resources;
    return directoryCount(file, clamped(span.offset, span.size, file.size()), !resources) >
           imageCap(container);
}

std::vector<GroupEntry> groupEntries(const IconContainer& container, ByteSource& file,
                                     size_t group) {
    const ByteSpan span = container.groups.at(group);
    const ByteSpan directory = clamped(span.offset, span.size, file.size());
    const bool resources = container.kind == IconContainer::Kind::Resources;
    const int entrySize = resources ? groupEntrySize : iconFileEntrySize;
    // Entries past the directory's end are not there; the whole table is
    // read at once.
    const int count = int(std::min<std::uint64_t>(
        {directoryCount(file, directory, !resources), imageCap(container),
         (std::max<std::uint64_t>(directory.size, 6) - 6) / std::uint64_t(entrySize)}));
    std::vector<GroupEntry> entries;
    const std::optional<SourceBytes> table =
        file.bytes(directory.offset + 6, std::uint64_t(count) * std::uint64_t(entrySize));
    if (count == 0 || !table)
        return entries;
    const auto* p = reinterpret_cast<const unsigned char*>(table->data());
    auto u16 = [](const unsigned char* q) { return std::uint16_t(q[0] | q[1] << 8); };
    auto u32 = [](const unsigned char* q) {
        return std::uint32_t(q[0]) | std::uint32_t(q[1]) << 8 | std::uint32_t(q[2]) << 16 |
               std::uint32_t(q[3]) << 24;
    };
    for (int i = 0; i < count; ++i, p += entrySize) {
        GroupEntry entry;
        // The sides are taken as stored; in this format a 0 stands for 256.
        entry.width = p[0];
        entry.height = p[1];
        entry.colourCount = p[2];
        entry.planes = u16(p + 4);
        entry.bitCount = u16(p + 6);
        const std::uint32_t bytes = u32(p + 8);
        if (resources) {
            // An entry whose ID has no stored image is skipped, so a position in the result can
            // differ from the position in the directory.
            const auto found = container.images.find(std::uint16_t(u16(p + 12) & container.idMask));
            if (found == container.images.end())
                continue;
            const ByteSpan stored = found->second;
            entry.span = clamped(stored.offset, container.groupByteCounts ? bytes : stored.size,
                                 file.size());
        } else {
            // Offsets count from the start of the icon file, which an
            // animated cursor holds as one of its chunks.
            const ByteSpan within = clamped(u32(p + 12), bytes, directory.size);
            // For a cursor frame at file offset 1000, an entry offset of 22 becomes 1022. The cut
            // before it was made against the directory's size, which keeps an image from reaching
            // beyond its own frame.
            entry.span = {directory.offset + within.offset, within.size};
        }
        // Also drops entries whose offset lay past the limit, as clamped returns an empty range
        // for them.
        if (entry.span.size > 0)
            entries.push_back(entry);
    }
    return entries;
}

// The results are views into file, so its memory must outlive them. subspan needs ranges inside
// the file, which holds because groupEntries cut them against the size of these same bytes.
std::vector<std::span<const char>> groupImages(const IconContainer& container,
                                               std::span<const char> file, size_t group) {
    ByteSource source = memorySource(file);
    std::vector<std::span<const char>> images;
    for (const GroupEntry& entry : groupEntries(container, source, group))
        images.push_back(file.subspan(size_t(entry.span.offset), size_t(entry.span.size)));
    return images;
}

} // namespace zendrilo
