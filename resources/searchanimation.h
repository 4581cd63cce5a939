#pragma once

#include <QList>
#include <QPixmap>
#include <QSize>

namespace zendrilo {

// A magnifier circling over a computer, shown while the update check
// "searches". The frames form a closed loop: the one after the last is the
// first again. Transparent around the drawing.
inline constexpr int searchAnimationFrameCount = 9;
QSize searchAnimationSize();
QPixmap searchAnimationFrame(int index);
QList<QPixmap> searchAnimation();

} // namespace zendrilo
