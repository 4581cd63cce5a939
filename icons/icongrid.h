#pragma once

#include "controls/cellgrid.h"
#include "engine/extractionrun.h"
#include "engine/icon.h"
#include "icons/iconobject.h"

#include <QString>

class QPainter;
class QWidget;

namespace zendrilo {

// StringGrid1, the icon grid of the main window: at 175, 41, 566 x 434 on
// parent, no border, 5 columns of 109 and 8 rows of 61 pixels, white,
// "MS Sans Serif" 8 pt in black, no grid lines, cells drawn by
// StringGrid1DrawCell. It is the one control of the main window that takes
// the focus.
CellGrid* createStringGrid1(QWidget* parent);

// Places one icon in the next cell, row by row, left to right: icon N goes
// to column N mod C, row N div C, adding exactly one row when it is needed.
// placed counts the icons placed so far and is advanced; the program's
// counter lives in its main window and is never reset, so a later run of the
// extraction appends after the icons already shown. The cell gets the caption
// and an IconObject owning the icon, becomes the current cell and is scrolled
// into view. origin says where the icon came from, for handing it out; dense
// is the icon for a denser screen, drawn in its place there.
void placeIcon(CellGrid& grid, qint32& placed, const QString& caption, Icon icon,
               IconObject::Origin origin = IconObject::Origin(),
               std::unique_ptr<Icon> dense = nullptr);

// Icon index of the run made again for the grid's screen: its 32 pixels times
// the screen's scale, from the file's own image best for that size. Null at
// 100 %, where nothing is decoded, and where the run finds no such icon.
std::unique_ptr<Icon> denseIcon(const CellGrid& grid, ExtractionRun& run, quint16 index);

// Draws a cell's icon, if it has one, at its own size 56 pixels right of and
// 24 below the cell's corner; on a denser screen from its dense icon.
void StringGrid1DrawCell(CellGrid& grid, QPainter& painter, int column, int row, const QRect& rect,
                         CellGrid::CellState state);

// Draws an icon at its own size through its mask, its pixels ratio times
// denser than the painter's units. A black-and-white icon is drawn from its AND and
// XOR rows, so its inverting pixels invert.
void drawIcon(QPainter& painter, const QPoint& at, const Icon& icon, qreal ratio = 1);

} // namespace zendrilo
