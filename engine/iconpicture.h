#pragma once

#include "engine/icon.h"

#include <QByteArray>
#include <QImage>
#include <optional>

namespace zendrilo {

// An icon as one full-colour ARGB32 picture: its colour image, which follows
// the platform's alpha rule (reconcileRow). A black-and-white icon is drawn black and white; where
// its mask lets the background show through (also its "inverted" pixels, which a picture can't
// express) it is transparent.
QImage iconPicture(const Icon& icon);

// Plain pixels as a Format_ARGB32 image; null when it can't be allocated.
QImage toImage(const Pixels& pixels);
// An image's pixels as ARGB32, not premultiplied; null for a null image.
Pixels pixelsOf(const QImage& image);

// A picture as a PNG file, through the engine's PNG writer at zlib's best
// level: these are files a user keeps. nullopt when it can't be written.
std::optional<QByteArray> pngFile(const QImage& image);

} // namespace zendrilo
