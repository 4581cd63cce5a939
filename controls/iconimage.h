#pragma once

// Where the engine's pixels meet Qt's images: the one conversion between
// them, for the windows.

#include "engine/icon.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace zendrilo {

// The pixels as a Format_ARGB32 image that reads them where they are: valid
// while they live unchanged. Writing to it copies them first.
QImage imageView(const Pixels& pixels);
// The pixels as an image of its own; null when it can't be allocated.
QImage toImage(const Pixels& pixels);
// An image's pixels as ARGB32, not premultiplied; null for a null image.
Pixels pixelsOf(const QImage& image);

// A mask as a Format_Mono image, index 1 = transparent, and back.
QImage maskImage(const MaskBits& mask);
MaskBits maskBitsOf(const QImage& mask);

// An icon as one full-colour picture (pictureOf).
QImage iconPicture(const Icon& icon);

// A picture as a PNG file, through the engine's PNG writer at zlib's best
// level: these are files a user keeps. nullopt when it can't be written.
std::optional<QByteArray> pngFile(const QImage& image);

} // namespace zendrilo
