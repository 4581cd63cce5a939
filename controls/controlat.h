#pragma once

class QPoint;
class QWidget;

namespace zendrilo {

// The control under a point on the screen: the top-level window of ours
// there (hidden, disabled and blocked windows don't count), then its child under the
// point, disabled children included. Null when no window of ours is there.
QWidget* controlAt(const QPoint& globalPos);

} // namespace zendrilo
