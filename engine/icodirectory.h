#pragma once

// The header and directory every icon file written here starts with.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zendrilo {

// One directory entry as written: the image's fields, and its size.
struct IconDirectoryEntry {
    std::uint8_t width = 0;  // 0 stands for 256
    std::uint8_t height = 0; // 0 stands for 256
    std::uint8_t colourCount = 0;
    std::uint16_t planes = 0;   // a cursor's hotspot x
    std::uint16_t bitCount = 0; // a cursor's hotspot y
    std::uint32_t bytes = 0;
};

constexpr std::size_t iconDirectorySize(std::size_t entries) {
    return 6 + 16 * entries;
}

// The header (type 1 for icons, 2 for cursors) and the directory of a file
// whose images follow it without gaps, in the order given, into
// iconDirectorySize(entries.size()) bytes at out.
void writeIconDirectory(char* out, std::uint16_t type, std::span<const IconDirectoryEntry> entries);

} // namespace zendrilo
