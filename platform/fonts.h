#pragma once

namespace zendrilo {

// Makes the window fonts "MS Sans Serif" and "Tahoma" available when their
// look-alike files are installed; otherwise Qt falls back to its default sans.
void registerWindowFonts();

} // namespace zendrilo
