#pragma once

#include <QFont>

namespace zendrilo {

// Makes the window fonts "MS Sans Serif" and "Tahoma" available when their
// look-alike files are installed; otherwise Qt falls back to its default sans.
void registerWindowFonts();

// A window font at 8 points on the classic 96-dpi screen, which is a
// character height of 11 pixels whatever this screen's resolution.
QFont classicFont(const QString& family);

} // namespace zendrilo
