#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

// How the icon grid looks: its eight colour schemes and the rules for the
// width of its lines. No widgets here; the main window and the input window
// apply what these say.
namespace zendrilo {

struct GridScheme {
    const char* item;    // name of its menu item
    const char* caption; // menu caption, UTF-8
    const char* word;    // what "Farbe" stores
    QRgb background;     // cells and the empty part of the grid
    QRgb captionColour;  // cell captions
};

// In the order of the colour menu, which is also the order the restore
// compares the stored words in.
inline constexpr std::array<GridScheme, 8> gridSchemes{{
    {"Wei1", "&Weiß", "Weiss", qRgb(255, 255, 255), qRgb(0, 0, 0)},
    {"Schwarz1", "&Schwarz", "Schwarz", qRgb(0, 0, 0), qRgb(255, 255, 255)},
    {"Grau1", "Gr&au", "Grau", qRgb(216, 233, 236), qRgb(0, 0, 0)},
    {"Rot1", "R&ot", "Rot", qRgb(255, 0, 0), qRgb(255, 255, 255)},
    {"Gelb1", "&Gelb", "Gelb", qRgb(255, 255, 0), qRgb(0, 0, 0)},
    {"Blau1", "&Blau", "Blau", qRgb(0, 153, 255), qRgb(255, 255, 255)},
    {"Grn1", "G&rün", "Gruen", qRgb(0, 204, 51), qRgb(0, 0, 0)},
    {"Violett1", "&Violett", "Violett", qRgb(102, 0, 102), qRgb(255, 255, 255)},
}};

inline constexpr std::size_t whiteScheme = 0;

// The scheme the start restores from the stored word: the one whose word it
// is, exactly and with case; white when nothing is stored; none for any other
// text, which leaves the grid as laid out with no scheme checked.
std::optional<std::size_t> schemeToRestore(const QString& stored);

// The width a text in the input field stands for: exactly one digit from
// "1" to "5". Any other text stands for no width.
std::optional<int> lineWidthOf(const QString& text);

// A single digit outside 1 to 5, which the input field refuses with
// lineWidthMessage() and replaces by "1". Other texts pass.
bool isRefusedDigit(const QString& text);
QString lineWidthMessage();

} // namespace zendrilo
