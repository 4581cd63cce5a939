#pragma once

#include <array>
#include <cstddef>

class QAction;
class QLabel;
class TForm6;

// The main window's colour-scheme and grid-line commands. The menu handlers
// stay on the window and call these with what they act on.
namespace zendrilo {

class CellGrid;
class SettingsStore;

using SchemeItems = std::array<QAction*, 8>;

// Draws the grid in the scheme and checks its item alone. Stores nothing.
void applyScheme(CellGrid& grid, const SchemeItems& items, std::size_t scheme);
// The user's choice: the scheme in effect changes nothing and writes nothing;
// any other is applied and stored.
void chooseScheme(SettingsStore& store, CellGrid& grid, const SchemeItems& items,
                  std::size_t scheme);

// What switching the grid's lines on and off touches.
struct GridLineControls {
    SettingsStore* store;
    CellGrid* grid;
    QAction* on;         // "&Ja"
    QAction* off;        // "&Nein"
    QAction* width;      // "&Breite"
    TForm6* widthWindow; // "Eingabe"
};

// Lines one wide, the width reachable, and the width stored.
void switchGridLinesOn(const GridLineControls& controls);
// No lines and no width reachable; only the width is removed from the store.
void switchGridLinesOff(const GridLineControls& controls);
// The start step: the stored width goes into the start-up copy and the input
// field, and a valid one is applied through the input window's OK.
void restoreGridLines(const GridLineControls& controls, QLabel& startCopy);

} // namespace zendrilo
