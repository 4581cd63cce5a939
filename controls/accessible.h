#pragma once

class QWidget;

namespace zendrilo {

class CellGrid;

// The painted controls on the accessibility bus: an image button is a push
// button with a press action, a cell grid a table of named cells. Installed
// once, by the first control that needs it.
void installAccessibleInterfaces();

// What a cell grid tells the bus about itself. Each costs nothing while no
// assistive tool listens.
void announceCellText(CellGrid& grid, int column, int row);
void announceCurrentCell(CellGrid& grid, int oldColumn, int oldRow);
void announceFocusedCell(CellGrid& grid);
// Rows from firstRow on are new; any other change of size renumbers the
// cells.
void announceRowsAdded(CellGrid& grid, int firstRow);
void announceCellsRenumbered(CellGrid& grid);

} // namespace zendrilo
