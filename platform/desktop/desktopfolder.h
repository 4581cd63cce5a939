#pragma once

#include <QString>

namespace zendrilo {

// The user's desktop folder when it exists, otherwise empty text.
QString desktopFolder();

} // namespace zendrilo
