#pragma once

#include "engine/extractionrun.h"
#include "engine/icon.h"
#include "engine/sha256.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zendrilo {

// A stored image beside what its own data says it is.
struct OriginalImage {
    StoredImage stored;
    IconSource source;
};

// An icon's images as stored, in directory order. A picture has none.
struct OriginalIcon {
    std::uint16_t type = 1; // 2 for a cursor, whose entries carry the hot spot
    std::vector<OriginalImage> images;
};

// The stored images of icon index that our reader accepts at a glance: a DIB
// or PNG whose header is sound and within the size caps. Others are left
// out, as a bad entry is everywhere else.
OriginalIcon originalIcon(ExtractionRun& run, std::uint16_t index);

// One stored image of an icon in the file, checked from its header alone.
struct PlacedImage {
    StoredImagePlace place;
    IconSource source;
};

// Where originalIcon's images lie, found with only their headers read: what
// writeIconFile copies. Like storedImagePlaces it counts against the run's
// cap on stored bytes.
struct OriginalLayout {
    std::uint16_t type = 1;
    std::vector<PlacedImage> images;
};
// With Counted::ByCaller nothing is counted: the caller counts what it reads
// (OriginalDigests does).
enum class Counted { ByLayout, ByCaller };
OriginalLayout originalLayout(ExtractionRun& run, std::uint16_t index,
                              Counted counted = Counted::ByLayout);

// The icon file iconFileFromImages makes of these images, handed to write
// in pieces as the images are read from the run: the directory, then each
// image in chunks of a bounded size, so that the file is never held whole.
// False when an image can no longer be read in full; the pieces handed over
// are then no icon file. What write throws passes through.
bool writeIconFile(ExtractionRun& run, const OriginalLayout& layout,
                   const std::function<void(std::span<const char>)>& write);
// How many bytes writeIconFile hands over for layout, known before any image
// is read.
std::uint64_t iconFileSize(const OriginalLayout& layout);

// What the full-fidelity commands write for icon, handed to write as
// writeIconFile does: the images of layout, or for a picture, which stores
// none, the icon made from it at 32 bits. False when its images can no
// longer be read.
bool writeOriginalIcon(ExtractionRun& run, const OriginalLayout& layout, const Icon& icon,
                       const std::function<void(std::span<const char>)>& write);

// The SHA-256 of what writeOriginalIcon hands over, icon by icon over one
// run: the same icon has the same digest in every file. An icon that lists
// the same images as the one before is not read again, and every other one
// counts its file's size against the run's cap on stored bytes, so a file
// whose groups all list the same large images costs one read of them.
class OriginalDigests {
public:
    // nullopt when the images can no longer be read, or when they don't fit
    // under the cap (the run's limit() then says StoredBytes).
    std::optional<Sha256::Digest> of(ExtractionRun& run, const OriginalLayout& layout,
                                     const Icon& icon);

private:
    std::optional<OriginalLayout> previous_;
    Sha256::Digest previousDigest_{};
};

// The largest of layout's images that decodes, at its own size, as a
// picture (pictureOf's rule); the deeper one of two the same size. Only
// the bytes a decoder reads are read, one image at a time, and all tries
// together share one decode budget, so images that fail to decode can't
// cost more than a few that succeed. Null when none decodes.
Pixels largestPicture(ExtractionRun& run, const OriginalLayout& layout);

// An icon file holding these images byte for byte, in their order: each
// directory entry takes the image's stored fields, with its size and offset
// recomputed for the file written, and the images follow the directory
// without gaps. The run's cap on stored bytes keeps the offsets far below
// 4 GiB.
std::vector<char> iconFileFromImages(const OriginalIcon& icon);
// The same, letting go of each image once it is in the file: the images and
// the file are never both held whole.
std::vector<char> iconFileFromImages(OriginalIcon&& icon);

// A 32-bit DIB icon image of an icon with a colour image (an icon made from
// a picture always has one): header with doubled height, BGRA rows with the
// icon's alpha and RGB as held, AND rows from its mask.
std::vector<char> trueColourIconImage(const Icon& icon);

// What the full-fidelity commands write for one icon: its stored images; for
// a picture, which holds none, the icon made from it at 32 bits. nullopt
// when an icon's stored images can no longer be read.
std::optional<std::vector<char>> originalIconFile(const OriginalIcon& original, const Icon& icon);
std::optional<std::vector<char>> originalIconFile(OriginalIcon&& original, const Icon& icon);

} // namespace zendrilo
