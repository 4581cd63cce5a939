#pragma once

#include <QString>

namespace zendrilo {

// The folder the file dialogs start in: the desktop folder the user's
// user-dirs.dirs names (XDG_DESKTOP_DIR), else ~/Desktop, else the home
// folder; each only when it exists. Empty text when none does.
QString desktopFolder();

} // namespace zendrilo
