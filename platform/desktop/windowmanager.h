#pragma once

#include <QMargins>

class QWindow;

namespace zendrilo {

// What the window manager will draw around a window that is not mapped yet:
// its frame's border widths, asked of the manager before the window shows.
// Null margins when there is no manager, it doesn't answer, or the window
// is already framed (its own frame margins then say it).
QMargins plannedFrameMargins(QWindow* window);

// Asks the window manager to leave a window out of the taskbar and the
// window switcher. Takes effect when the window is next mapped.
void keepOffTaskbar(QWindow* window);

// Who has the keyboard as the display server sees it now, which Qt's own
// record may trail: a window of this program, nobody (the root window or
// none), or another program. Unknown where the platform can't tell.
enum class KeyboardHolder { Unknown, Nobody, ThisProgram, OtherProgram };
KeyboardHolder keyboardHolder();

} // namespace zendrilo
