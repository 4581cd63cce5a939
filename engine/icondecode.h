#pragma once

#include "engine/bytesource.h"
#include "engine/icon.h"
#include "engine/imagechoice.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zendrilo {

// What one icon of 256 x 256 pixels at most costs to choose and decode:
// every budget grants this per icon group.
inline constexpr std::uint64_t decodeCostPerGroup = std::uint64_t(768) << 10;

// The icon made from the best decodable image among one icon's stored images,
// at size x size pixels; nullopt when none decodes. chosen, when given,
// receives the image's number.
std::optional<Icon> iconFromImages(IconImages& images, DecodeBudget& budget,
                                   size_t* chosen = nullptr, int size = standardIconSize);
std::optional<Icon> iconFromImages(const std::vector<std::span<const char>>& images,
                                   DecodeBudget& budget);

// A decoded image brought to the standard size, or to size x size pixels.
// Null (no mask) when the pixels can't be allocated.
Icon toStandardSize(DecodedPixels image);
Icon toSize(DecodedPixels image, int size);

// A BMP, GIF, JPEG or PNG picture as one icon: scaled to fit the standard
// size (or size x size) with its aspect kept, centred; the area around it and
// its fully transparent pixels are masked. format is decodePicture's.
std::optional<Icon> iconFromPicture(std::span<const char> file, const char* format,
                                    DecodeBudget& budget, int size = standardIconSize);

} // namespace zendrilo
