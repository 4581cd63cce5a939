#pragma once

// What the decoders, the image choice and the scaling share inside the
// engine.

#include "engine/icondecode.h"
#include "engine/pixelparts.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <optional>

namespace zendrilo {

// A blank Format_Mono mask: 0 opaque, 1 transparent. Null when it can't be
// allocated.
QImage newMask(int width, int height);

// Copies one packed 1-bit row (leftmost pixel in the top bit, as in both a DIB
// and Format_Mono), clearing the bits past the width.
void setMonoRow(QImage& image, int y, const uchar* source);

// reconcileRow over a whole ARGB32 image and its Format_Mono mask.
void reconcile(QImage& colour, QImage& mask, bool alphaUsed);

} // namespace zendrilo
