#pragma once

#include "engine/bytesource.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zendrilo {

struct ByteSpan {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool operator==(const ByteSpan&) const = default;
};

// Where a file keeps its icons, in index order: the structure parsed once per
// file. Nothing is decoded here; the images of an icon are found and decoded
// only when that icon is asked for.
struct IconContainer {
    enum class Kind {
        Resources, // PE or NE: icon groups (RT_GROUP_ICON) pointing at RT_ICON images by ID
        IconFile,  // ICO or CUR, also an animated cursor's first frame
        Picture,   // BMP, GIF, JPEG or PNG
    };
    Kind kind = Kind::Resources;
    // Resources: one group directory per icon. IconFile: the icon file.
    // Picture: the whole file.
    std::vector<ByteSpan> groups;
    // Resources: the RT_ICON images by ID (after idMask).
    std::unordered_map<std::uint16_t, ByteSpan> images;
    std::uint16_t idMask = 0xFFFF;
    // NE stores sizes in alignment units; the group entry's exact byte count
    // is trusted over that rounded length.
    bool groupByteCounts = false;
    const char* pictureFormat = nullptr;
    // The entry cap cut the resource tree short: icons past it are not seen.
    bool entriesCapped = false;
};

// Caps on hostile structures. The entry cap leaves room for 65,536 icon groups
// (the whole index range) with their images and languages.
inline constexpr std::uint64_t maxResourceEntries = 0x100000;
// A program's icon group lists at most this many images: real ones hold a
// handful, and a file's many groups would each cost a long table. An icon
// file has one directory only and keeps every entry its count states.
inline constexpr int maxImagesPerIcon = 256;

// Where the header that an MZ file's e_lfanew points at starts, when it
// carries this signature ("PE\0\0", "NE").
std::optional<std::uint64_t> newExecutableHeader(ByteSource& file, std::string_view signature);

std::optional<IconContainer> parsePeResources(ByteSource& file);
std::optional<IconContainer> parseNeResources(ByteSource& file);
// ICO or CUR.
std::optional<IconContainer> parseIconFile(ByteSource& file);
// ANI: its first frame.
std::optional<IconContainer> parseAnimatedCursor(ByteSource& file);
// Whichever of the above, or a picture, the content shows; never the name.
std::optional<IconContainer> parseIconContainer(ByteSource& file);

// The same over bytes in memory.
std::optional<IconContainer> parsePeResources(std::span<const char> file);
std::optional<IconContainer> parseNeResources(std::span<const char> file);
std::optional<IconContainer> parseIconFile(std::span<const char> file);
std::optional<IconContainer> parseAnimatedCursor(std::span<const char> file);
std::optional<IconContainer> parseIconContainer(std::span<const char> file);

// One stored image of an icon as its group (or icon file) directory lists it.
struct GroupEntry {
    ByteSpan span;           // the image's bytes in the file, cut at the end of what holds them
    std::uint8_t width = 0;  // 0 stands for 256
    std::uint8_t height = 0; // 0 stands for 256
    std::uint8_t colourCount = 0;
    std::uint16_t planes = 0;   // a cursor's hotspot x
    std::uint16_t bitCount = 0; // a cursor's hotspot y
};

// The stored images of one icon, in directory order; those that cannot be
// found in the file, or are empty, are left out.
std::vector<GroupEntry> groupEntries(const IconContainer& container, ByteSource& file,
                                     size_t group);
// Whether the group lists more images than groupEntries hands out.
bool groupOverImageCap(const IconContainer& container, ByteSource& file, size_t group);
// The same as views of bytes in memory.
std::vector<std::span<const char>> groupImages(const IconContainer& container,
                                               std::span<const char> file, size_t group);

} // namespace zendrilo
