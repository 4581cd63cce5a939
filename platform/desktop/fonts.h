#pragma once

#include <QFont>

namespace zendrilo {

// Makes the window fonts "MS Sans Serif" and "Tahoma" available when their
// look-alike files are installed; otherwise Qt falls back to its default sans.
void registerWindowFonts();

// A window font at 8 points on the classic 96-dpi screen, which is a
// character height of 11 pixels whatever this screen's resolution.
QFont classicFont(const QString& family);

// The font to draw a text in font with on a screen of scale device pixels
// per pixel. At 1, font itself. Above 1, a font that has outlines draws from
// them; a font of bitmap strikes alone would draw its 100 % strike with
// doubled spacing, so a scalable look-alike of the same pixel size stands in,
// stretched to the strike's text widths so that texts keep their room.
// The look-alike is chosen once per font and scale.
QFont fontForScale(const QFont& font, qreal scale);

} // namespace zendrilo
