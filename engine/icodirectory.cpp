/*
 * Writes an icon file's header and directory in one forward pass, turning the running sum of image
 * sizes into file offsets.
 */
#include "engine/icodirectory.h"

#include "engine/bytewriter.h"

namespace zendrilo {

void writeIconDirectory(char* out, std::uint16_t type,
                        std::span<const IconDirectoryEntry> entries) {
    ByteWriter w(out);
    w.u16(0); // reserved
    w.u16(type);
    w.u16(std::uint16_t(entries.size()));
    // Two entries put the first image at 6 + 32 = 38; if it holds 744 bytes, the second starts at
    // 782.
    std::uint64_t offset = iconDirectorySize(entries.size());
    for (const IconDirectoryEntry& entry : entries) {
        w.u8(entry.width);
        w.u8(entry.height);
        w.u8(entry.colourCount);
        w.u8(0); // reserved
        w.u16(entry.planes);
        w.u16(entry.bitCount);
        w.u32(entry.bytes);
        w.u32(std::uint32_t(offset));
        offset += entry.bytes;
    }
}

} // namespace zendrilo
