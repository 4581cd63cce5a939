#pragma once

#include "engine/bytesource.h"
#include "engine/iconpixels.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zendrilo {

// The largest thumbnail asked for: freedesktop's "xx-large" flavour.
inline constexpr int maxThumbnailSize = 1024;
// What one thumbnail may cost in bytes read and decoded. A real file's
// first icon needs a fraction of it; a file built to cost more gives none.
inline constexpr std::uint64_t thumbnailBudget = std::uint64_t(32) << 20;

// Whether image a serves a thumbnail of size x size better than image b: the
// smallest image whose longer side is at least size, otherwise the largest;
// between images of one such side the larger area, then the deeper.
bool servesThumbnailBetter(const IconSource& a, const IconSource& b, int size);

struct Thumbnail {
    enum class Status {
        Made,
        NoIcon,     // no icon group or icon file image decodes
        OverBudget, // the file costs more than thumbnailBudget before one does
    };
    Status status = Status::NoIcon;
    // Made: its longer side at most size; the image as stored, at its own
    // size when that is no larger.
    Pixels image;
};

// The thumbnail of an icon source: the first icon that decodes (a
// program's or library's first icon group in resource order, an icon or
// cursor file's images, an animated cursor's first frame), from the image
// that serves size best, scaled down to fit size x size and never up.
// Pictures get none: their own thumbnailers serve them, and this path
// stays on the DIB and PNG decoders alone.
Thumbnail makeThumbnail(ByteSource& source, int size);
Thumbnail makeThumbnail(std::span<const char> bytes, int size);

// A thumbnail as a PNG file's bytes; nullopt when it can't be written.
std::optional<std::vector<char>> thumbnailPng(const Pixels& image);

} // namespace zendrilo
