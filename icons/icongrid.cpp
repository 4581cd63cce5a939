/*
 * Builds the icon grid, fills its cells one by one and paints them. placeIcon stores each icon in
 * an IconObject owned by its cell, and StringGrid1DrawCell, hooked up when the grid is created,
 * fetches that object again at paint time. The denser picture comes from denseIcon and has to be
 * passed to placeIcon along with the icon. All painting ends in drawIcon, which handles colour and
 * black-and-white icons differently.
 */
#include "icons/icongrid.h"

#include "controls/iconimage.h"
#include "engine/icondecode.h"
#include "icons/iconobject.h"
#include "platform/desktop/fonts.h"

#include <QFont>
#include <QPainter>
#include <cmath>

namespace zendrilo {

CellGrid* createStringGrid1(QWidget* parent) {
    auto* grid = new CellGrid(parent);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->setGeometry(175, 41, 566, 434);
    grid->setColumnCount(5);
    grid->setDefaultColumnWidth(109);
    grid->setDefaultRowHeight(61);
    grid->setRowCount(8);
    grid->setBackgroundColour(Qt::white);
    grid->setFontColour(Qt::black);
    grid->setGridLineWidth(0);
    grid->setFont(classicFont(QStringLiteral("MS Sans Serif")));
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->OnDrawCell = StringGrid1DrawCell;
    return grid;
}

void placeIcon(CellGrid& grid, qint32& placed, const QString& caption, Icon icon,
               IconObject::Origin origin, std::unique_ptr<Icon> dense) {
    const int columns = grid.columnCount();
    const int column = placed % columns;
    const int row = placed / columns;
    grid.setCurrentCell(column, grid.currentRow());
    // With 5 columns and 8 rows, icon 40 falls in column 0 of row 8, one past the end. As placed
    // grows by one per call, one added row is enough.
    if (row >= grid.rowCount())
        grid.setRowCount(grid.rowCount() + 1);
    grid.setCurrentCell(column, row);
    grid.setText(column, row, caption);
    grid.setObject(
        column, row,
        std::make_unique<IconObject>(std::move(icon), std::move(origin), std::move(dense)));
    // Advanced last, so a call that throws earlier leaves the count on the same cell.
    ++placed;
}

std::unique_ptr<Icon> denseIcon(const CellGrid& grid, ExtractionRun& run, quint16 index) {
    const qreal scale = grid.viewport()->devicePixelRatioF();
    if (scale <= 1)
        return nullptr;
    // At a scale of 1.5 this asks for 48 pixels, 32 times 1.5, rounded to the nearest whole pixel.
    const int size = int(std::lround(standardIconSize * scale));
    std::optional<Icon> icon = run.iconAtSize(index, size);
    return icon ? std::make_unique<Icon>(std::move(*icon)) : nullptr;
}

void StringGrid1DrawCell(CellGrid& grid, QPainter& painter, int column, int row, const QRect& rect,
                         CellGrid::CellState) {
    const IconObject* object = grid.object<IconObject>(column, row);
    if (!object)
        return;
    const Icon* dense = object->denseIcon();
    const bool denser = dense && painter.device()->devicePixelRatioF() > 1;
    // A dense icon made for another scale is still nearer than the standard.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, denser);
    const Icon& icon = object->icon();
    // Drawn in the place of the standard icon, at the ratio of their sizes.
    const qreal ratio = denser && icon.width() > 0 ? qreal(dense->width()) / icon.width() : 1;
    // A 48-pixel dense icon over a 32-pixel one gives ratio 1.5 and so still covers 32 units.
    drawIcon(painter, rect.topLeft() + QPoint(56, 24), denser ? *dense : icon, ratio);
}

void drawIcon(QPainter& painter, const QPoint& at, const Icon& icon, qreal ratio) {
    if (icon.hasColour()) {
        // The colour alone is the icon as the platform draws it.
        QImage colour = imageView(icon.colour);
        colour.setDevicePixelRatio(ratio);
        painter.drawImage(at, colour);
        return;
    }
    const MaskBits& mask = icon.mask;
    const int width = icon.width();
    const int height = icon.height();
    // The mask stacks the AND rows above the XOR rows: a 32-pixel-high icon needs 64, and its XOR
    // row 0 is mask row 32.
    if (width <= 0 || height <= 0 || mask.height < 2 * height)
        return;
    // AND 0: black or white from XOR; AND 1: the screen shows, inverted
    // where XOR is 1.
    QImage opaque(width, height, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop skips some.
    opaque.fill(Qt::transparent);
    opaque.setDevicePixelRatio(ratio);
    QImage inverting(width, height, QImage::Format_ARGB32);
    inverting.fill(Qt::transparent);
    inverting.setDevicePixelRatio(ratio);
    bool inverts = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool xorBit = mask.transparent(x, y + height);
            if (!mask.transparent(x, y)) {
                opaque.setPixel(x, y, xorBit ? 0xffffffffu : 0xff000000u);
            } else if (xorBit) {
                inverting.setPixel(x, y, 0xffffffffu);
                inverts = true;
            }
        }
    }
    painter.drawImage(at, opaque);
    if (inverts) {
        painter.save();
        // XOR with white inverts the colour beneath, while the zero pixels elsewhere leave it
        // unchanged.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.drawImage(at, inverting);
        painter.restore();
    }
}

} // namespace zendrilo
