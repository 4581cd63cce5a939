#pragma once

#include "engine/icon.h"

#include <QImage>

namespace zendrilo {

// An icon as one full-colour ARGB32 picture: its colour image, which follows
// the platform's alpha rule (reconcileRow). A black-and-white icon is drawn black and white; where
// its mask lets the background show through (also its "inverted" pixels, which a picture can't
// express) it is transparent.
QImage iconPicture(const Icon& icon);

// Plain pixels as a Format_ARGB32 image; null when it can't be allocated.
QImage toImage(const Pixels& pixels);

} // namespace zendrilo
