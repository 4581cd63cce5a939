/*
 * Draws a scrollable grid of text cells and moves a current cell or row through it by key, mouse
 * and wheel. cells_ is sparse, keyed by place, and the scroll bars count whole columns and rows;
 * cellRect and cellAt translate between places and viewport pixels. New sizes go through
 * updateScrollBars before the repaint. Text of digits and a few other characters takes a faster
 * path: plainGlyphs measures a font, plainRun builds the drawing from that, and changedPart limits
 * the repaint to glyphs that differ. Assistive tools are told once the grid's own state is up to
 * date.
 */
#include "controls/cellgrid.h"

#include "controls/accessible.h"
#include "platform/desktop/fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace zendrilo {

namespace {
// The characters of the faster path. Their codes are all below 128, the size of the PlainGlyphs
// arrays they index.
constexpr QLatin1StringView plainCharacters("0123456789: ms");
} // namespace

// Measurements of one font, filled in by plainGlyphs. While usable is false the other fields may
// be half filled. The arrays hold values only for plainCharacters, so a text must pass isPlain
// before its characters serve as indexes.
struct CellGrid::PlainGlyphs {
    QFont font;
    bool usable = false;
    QRawFont rawFont;
    QPointF origin; // of the first glyph, on the baseline
    std::array<quint32, 128> glyph{};
    std::array<qreal, 128> advance{};
    // How far any of the glyphs' ink reaches out of its advance.
    qreal overhangLeft = 0;
    qreal overhangRight = 0;
};

// The source is left empty, so its destructor destroys nothing and the object keeps a single
// owner.
CellGrid::OwnedObject::OwnedObject(OwnedObject&& other) noexcept
    : object_(std::exchange(other.object_, nullptr)), kind_(std::exchange(other.kind_, nullptr)) {}

CellGrid::OwnedObject& CellGrid::OwnedObject::operator=(OwnedObject&& other) noexcept {
    // Without this test, assigning an object to itself would destroy it and then keep the dangling
    // pointer.
    if (this != &other) {
        if (object_)
            kind_->destroy(object_);
        object_ = std::exchange(other.object_, nullptr);
        kind_ = std::exchange(other.kind_, nullptr);
    }
    return *this;
}

CellGrid::OwnedObject::~OwnedObject() {
    if (object_)
        kind_->destroy(object_);
}

CellGrid::CellGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    installAccessibleInterfaces();
    setFocusPolicy(Qt::StrongFocus);
    // Qt then doesn't clear the viewport before a paint, so paintEvent must fill the whole dirty
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The bars' values are column and row numbers, not pixels, so a single step is one cell.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

CellGrid::~CellGrid() = default;

void CellGrid::setColumnCount(int count) {
    // At least one column, as there is at least one row, so that a current cell exists and
    // clamping it to the last column never gives -1.
    columns_ = std::max(1, count);
    dropCellsOutside();
}

void CellGrid::setRowCount(int count) {
    const int old = rows_;
    rows_ = std::max(1, count);
    // Fewer rows take the full path: cells past the end go, along with the objects they own, and
    // the current row is pulled back inside.
    if (rows_ < old) {
        dropCellsOutside();
        return;
    }
    updateScrollBars();
    announceRowsAdded(*this, old);
    // Only the new rows need painting, and only when they are in view.
    const int top = cellRect(0, old).top();
    if (top < viewport()->height())
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void CellGrid::leaveCellsToTheEnd() {
    // Held from a static, so leak checkers see them as still in use.
    static auto* const left = new std::vector<std::map<quint64, Cell>>;
    // The vector is never freed, so the cells' texts and layouts are not released and their
    // objects' destroy functions don't run. The grid's own destructor is left with an empty map.
    left->push_back(std::move(cells_));
    // A moved-from map is valid but its contents are unspecified; this makes it certainly empty.
    cells_.clear();
}

void CellGrid::dropCellsOutside() {
    std::erase_if(cells_, [this](const auto& entry) {
        // The key has the row in its upper 32 bits and the column in its lower ones. With 3
        // columns left, a cell in column 3 goes, as 3 >= 3.
        return int(entry.first & 0xffffffffu) >= columns_ || int(entry.first >> 32) >= rows_;
    });
    // Clamped before the bars and the tools are updated, since both may lead to code that reads
    // the current cell.
    currentColumn_ = std::min(currentColumn_, columns_ - 1);
    currentRow_ = std::min(currentRow_, rows_ - 1);
    updateScrollBars();
    viewport()->update();
    announceCellsRenumbered(*this);
}

void CellGrid::setDefaultColumnWidth(int width) {
    columnWidth_ = std::max(1, width);
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setDefaultRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setGridLineWidth(int width) {
    lineWidth_ = std::clamp(width, 0, maxLineWidth);
    updateScrollBars();
    viewport()->update();
}

void CellGrid::setBackgroundColour(const QColor& colour) {
    background_ = colour;
    viewport()->update();
}

void CellGrid::setFontColour(const QColor& colour) {
    fontColour_ = colour;
    viewport()->update();
}

void CellGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    viewport()->update();
}

const CellGrid::Cell* CellGrid::find(int column, int row) const {
    const auto it = cells_.find(key(column, row));
    return it == cells_.end() ? nullptr : &it->second;
}

QString CellGrid::text(int column, int row) const {
    const Cell* cell = find(column, row);
    return cell ? cell->text : QString();
}

void CellGrid::setText(int column, int row, const QString& text) {
    if (!isInside(column, row))
        return;
    Cell& cell = cells_[key(column, row)];
    // Timers rewrite cells often with the same text; that needs no paint.
    if (cell.text == text)
        return;
    // Worked out before the new text is stored, because it compares the old text with the new.
    const QRect changed = changedPart(cellRect(column, row), cell.text, text);
    cell.text = text;
    // The cached layout belongs to the old text; paintEvent builds another if it needs one.
    cell.layout.reset();
    viewport()->update(changed);
    announceCellText(*this, column, row);
}

QRect CellGrid::changedPart(const QRect& cell, const QString& before, const QString& after) {
    // A ticking value mostly changes in its last digits: only the glyphs
    // from the first change on, with their ink beyond their advances. A
    // cell drawer of the owner's may draw anything from the text.
    if (OnDrawCell || !isPlain(before) || !isPlain(after))
        return cell;
    const PlainGlyphs& glyphs = plainGlyphs(drawingFont());
    if (!glyphs.usable)
        return cell;
    // From "12:34" to "12:35" the first four characters are the same and the repaint starts at the
    // fifth. Plain glyphs have no kerning, so an equal beginning stays exactly where it was.
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same])
        ++same;
    const auto width = [&](const QString& text, qsizetype count) {
        qreal sum = 0;
        for (qsizetype i = 0; i < count; ++i)
            sum += glyphs.advance[text[i].unicode()];
        return sum;
    };
    // The 2 is the text margin that paintEvent uses; the two must agree or the wrong strip is
    // repainted.
    const qreal origin = cell.left() + 2 + glyphs.origin.x();
    const qreal from = origin + width(after, same) - glyphs.overhangLeft;
    // The wider of the two texts sets the right end, so that when "10 s" becomes "9 s" the tail of
    // the old text is erased too.
    const qreal to = origin + std::max(width(before, before.size()), width(after, after.size())) +
                     glyphs.overhangRight;
    const int left = int(std::floor(from));
    return QRect(left, cell.top(), int(std::ceil(to)) - left, cell.height()).intersected(cell);
}

bool CellGrid::hasObject(int column, int row) const {
    const Cell* cell = find(column, row);
    return cell && cell->object.isSet();
}

void* CellGrid::objectOf(int column, int row, const CellObjectKind* kind) const {
    const Cell* cell = find(column, row);
    return cell ? cell->object.get(kind) : nullptr;
}

void CellGrid::adoptObject(int column, int row, void* object, const CellObjectKind* kind) {
    // The cell owns the object from here on, and the move assignment destroys the one it held
    // before. The object must not belong to a cell already, or it would be destroyed twice.
    cells_[key(column, row)].object = OwnedObject(object, kind);
    viewport()->update(cellRect(column, row));
}

void CellGrid::setCurrentCell(int column, int row) {
    if (!isInside(column, row))
        return;
    if (column != currentColumn_ || row != currentRow_) {
        // Called on both sides of the change: first the old cell is marked for painting, then the
        // new one.
        updateCurrent();
        const int oldColumn = std::exchange(currentColumn_, column);
        const int oldRow = std::exchange(currentRow_, row);
        updateCurrent();
        announceCurrentCell(*this, oldColumn, oldRow);
        // Sent once the state is complete, so a slot may read the grid or move the current cell
        // again.
        emit currentCellChanged(column, row);
    }
    // Done even when the cell hasn't changed, which brings a current cell back after the view was
    // scrolled away from it.
    scrollIntoView(column, row);
}

void CellGrid::updateCurrent() {
    const QRect cell = cellRect(currentColumn_, currentRow_);
    viewport()->update(rowSelect_ ? QRect(0, cell.top(), viewport()->width(), cell.height())
                                  : cell);
}

int CellGrid::topRow() const {
    return verticalScrollBar()->value();
}
int CellGrid::leftColumn() const {
    return horizontalScrollBar()->value();
}

QRect CellGrid::cellRect(int column, int row) const {
    // Far-off cells of a huge grid stay far off instead of wrapping round.
    const auto place = [](qint64 index, qint64 pitch) {
        // Row 100,000,000 at a pitch of 21 would lie at 2,100,000,000; it is held at
        // 1,073,741,824, which leaves room in an int to add the cell's size.
        return int(std::clamp<qint64>(index * pitch, -(1 << 30), 1 << 30));
    };
    return QRect(place(column - leftColumn(), pitchX()), place(row - topRow(), pitchY()),
                 columnWidth_, rowHeight_);
}

QPoint CellGrid::cellAt(const QPoint& viewportPos) const {
    // Tested before the division, which rounds towards zero and would put x = -5 into the first
    // visible column.
    if (viewportPos.x() < 0 || viewportPos.y() < 0)
        return {-1, -1};
    const int column = leftColumn() + viewportPos.x() / pitchX();
    const int row = topRow() + viewportPos.y() / pitchY();
    // A point on a grid line belongs to no cell.
    if (viewportPos.x() % pitchX() >= columnWidth_ || viewportPos.y() % pitchY() >= rowHeight_ ||
        !isInside(column, row))
        return {-1, -1};
    return {column, row};
}

// A line is needed only between two cells, so the last one may be cut off.
int CellGrid::fullyVisibleColumns() const {
    // With columns 20 wide and lines of 1 the pitch is 21. A view of 104 holds (104 + 1) / 21 = 5
    // columns: five times 20 and four lines between them.
    return std::max(1, (view_.width() + lineWidth_) / pitchX());
}

int CellGrid::fullyVisibleRows() const {
    return std::max(1, (view_.height() + lineWidth_) / pitchY());
}

void CellGrid::updateScrollBars() {
    // Decide both bars from the space without them, as each one's need
    // depends on the room the other leaves.
    const QSize full = maximumViewportSize();
    const qint64 contentWidth = qint64(columns_) * pitchX() - lineWidth_;
    const qint64 contentHeight = qint64(rows_) * pitchY() - lineWidth_;
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    bool needH = contentWidth > full.width();
    bool needV = contentHeight > full.height();
    // A bar in one direction can make the other necessary: content 95 wide fits a view of 100, but
    // not the 90 left beside a vertical bar of 10. One check each way is enough, as there are only
    // two bars.
    if (needV && !needH)
        needH = contentWidth > full.width() - barWidth;
    if (needH && !needV)
        needV = contentHeight > full.height() - barHeight;
    // The room left by the bars just decided on. The fullyVisible functions work from this, so it
    // must be set before they are called below.
    view_ = QSize(full.width() - (needV ? barWidth : 0), full.height() - (needH ? barHeight : 0));

    const int columnsInView = fullyVisibleColumns();
    const int rowsInView = fullyVisibleRows();
    horizontalScrollBar()->setRange(0, needH ? std::max(1, columns_ - columnsInView) : 0);
    horizontalScrollBar()->setPageStep(columnsInView);
    verticalScrollBar()->setRange(0, needV ? std::max(1, rows_ - rowsInView) : 0);
    verticalScrollBar()->setPageStep(rowsInView);
}

namespace {
// The first line (row or column) shown once index is brought into a view of
// inView whole lines that started at first.
int firstToShow(int index, int first, int inView) {
    if (index < first)
        return index;
    if (index >= first + inView)
        return index - inView + 1;
    return first;
}
} // namespace

void CellGrid::scrollIntoView(int column, int row) {
    verticalScrollBar()->setValue(firstToShow(row, topRow(), fullyVisibleRows()));
    // With whole rows selected the column doesn't matter, so the sideways position is left to the
    // user.
    if (!rowSelect_)
        horizontalScrollBar()->setValue(firstToShow(column, leftColumn(), fullyVisibleColumns()));
}

void CellGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CellGrid::scrollContentsBy(int, int) {
    // The bars move by whole cells, so the arguments are not pixel distances; everything is
    // painted afresh from the new bar values.
    viewport()->update();
}

namespace {
// A cell shows one line: line breaks read as spaces.
QStaticText singleLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    QStaticText layout(text);
    layout.setTextFormat(Qt::PlainText);
    return layout;
}
} // namespace

const CellGrid::PlainGlyphs& CellGrid::plainGlyphs(const QFont& font) {
    // The last font's result is kept, also when it was found unusable, so the measuring below is
    // not repeated at each paint.
    if (plainGlyphs_ && plainGlyphs_->font == font)
        return *plainGlyphs_;
    plainGlyphs_ = std::make_unique<PlainGlyphs>();
    PlainGlyphs& glyphs = *plainGlyphs_;
    glyphs.font = font;
    // Every ordered pair of the characters side by side, laid out as any
    // other text is: the glyphs must be the characters' own, one each, at
    // the sum of the advances before them (no kerning, no ligature).
    QString pairs;
    // 14 characters give 196 pairs, a string of 392 characters.
    for (QChar first : plainCharacters)
        for (QChar second : plainCharacters)
            pairs += QString(first) + second;
    QTextLayout layout(pairs, font, viewport());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || line.textLength() != pairs.size())
        return glyphs;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // More than one run means the text was split, for example because another font supplied some
    // of the characters.
    if (runs.size() != 1)
        return glyphs;
    const QGlyphRun& run = runs.front();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    // A ligature, or a character made of several glyphs, shows up as a differing count.
    if (indexes.size() != pairs.size())
        return glyphs;
    glyphs.rawFont = run.rawFont();
    const QList<quint32> own = glyphs.rawFont.glyphIndexesForString(plainCharacters);
    if (own.size() != plainCharacters.size())
        return glyphs;
    const QList<QPointF> advances = glyphs.rawFont.advancesForGlyphIndexes(own);
    for (qsizetype i = 0; i < own.size(); ++i) {
        const char16_t c = plainCharacters[i].unicode();
        glyphs.glyph[c] = own[i];
        glyphs.advance[c] = advances[i].x();
        const QRectF ink = glyphs.rawFont.boundingRect(own[i]);
        glyphs.overhangLeft = std::max(glyphs.overhangLeft, -ink.left());
        // Ink that ends at 8.4 in a glyph with an advance of 8 reaches 0.4 out on the right; the
        // largest reach of all the glyphs is kept.
        glyphs.overhangRight = std::max(glyphs.overhangRight, ink.right() - advances[i].x());
    }
    // Antialiased edges may reach a pixel further.
    glyphs.overhangLeft += 1;
    glyphs.overhangRight += 1;
    qreal x = positions.front().x();
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const char16_t c = pairs[i].unicode();
        // The 1 is added because qFuzzyCompare compares relatively and is no use next to zero,
        // where the first position may lie.
        if (indexes[i] != glyphs.glyph[c] || !qFuzzyCompare(1 + positions[i].x(), 1 + x) ||
            positions[i].y() != positions.front().y())
            return glyphs;
        x += glyphs.advance[c];
    }
    glyphs.origin = positions.front();
    glyphs.usable = true;
    return glyphs;
}

QFont CellGrid::drawingFont() const {
    // changedPart and paintEvent both start from this font, so the widths measured match the
    // glyphs drawn.
    return fontForScale(font(), viewport()->devicePixelRatioF());
}

bool CellGrid::isPlain(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return plainCharacters.contains(c); });
}

std::optional<QGlyphRun> CellGrid::plainRun(const QFont& font, const QString& text) {
    // Guards the array lookups below, which have no bounds check. An empty text counts as plain.
    if (!isPlain(text))
        return std::nullopt;
    const PlainGlyphs& glyphs = plainGlyphs(font);
    if (!glyphs.usable)
        return std::nullopt;
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    QPointF at = glyphs.origin;
    for (QChar c : text) {
        const char16_t latin = c.unicode();
        indexes.append(glyphs.glyph[latin]);
        positions.append(at);
        at.rx() += glyphs.advance[latin];
    }
    QGlyphRun run;
    run.setRawFont(glyphs.rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return run;
}

void CellGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, background_);
    const QPalette& colours = palette();
    const QColor highlight = colours.color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = colours.color(QPalette::Active, QPalette::HighlightedText);
    const bool focused = hasFocus();
    painter.setFont(drawingFont());

    // At a pitch of 50 with column 2 leftmost, a dirty strip from x = 60 to 110 covers columns 2 +
    // 1 = 3 to 2 + 2 = 4.
    const int firstColumn = leftColumn() + std::max(0, dirty.left()) / pitchX();
    const int lastColumn = std::min(columns_ - 1, leftColumn() + dirty.right() / pitchX());
    const int firstRow = topRow() + std::max(0, dirty.top()) / pitchY();
    const int lastRow = std::min(rows_ - 1, topRow() + dirty.bottom() / pitchY());
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const QRect rect = cellRect(column, row);
            if (lineWidth_ > 0) {
                // Lines lie only between cells, so the last row has none below it and the last
                // column none to its right. The upright line also fills the corner where two lines
                // cross, and the level one stops at the cell's edge.
                const int below = row + 1 < rows_ ? lineWidth_ : 0;
                if (column + 1 < columns_)
                    painter.fillRect(rect.right() + 1, rect.top(), lineWidth_,
                                     rect.height() + below, lineColour());
                if (below)
                    painter.fillRect(rect.left(), rect.bottom() + 1, rect.width(), below,
                                     lineColour());
            }
            CellState state;
            state.selected = row == currentRow_ && (rowSelect_ || column == currentColumn_);
            state.focused = state.selected && focused;
            // Keeps long text and the owner's drawing inside the cell. The clip is lifted again at
            // the end of each turn, or the next cell's grid lines would be cut off.
            painter.setClipRect(rect);
            painter.fillRect(rect, state.selected ? highlight : background_);
            if (const auto it = cells_.find(key(column, row));
                it != cells_.end() && !it->second.text.isEmpty()) {
                Cell& cell = it->second;
                painter.setPen(state.selected ? highlightedText : fontColour_);
                const QPoint at = rect.topLeft() + QPoint(2, 2);
                if (const std::optional<QGlyphRun> run = plainRun(painter.font(), cell.text)) {
                    painter.drawGlyphRun(at, *run);
                } else {
                    // Made at the first paint that needs it, so cells never scrolled into view
                    // cost no layout.
                    if (!cell.layout)
                        cell.layout = singleLine(cell.text);
                    painter.drawStaticText(at, *cell.layout);
                }
            }
            if (OnDrawCell) {
                // The owner's drawer may change pen, font or clip; without the save, the cells
                // after it would be drawn with its settings.
                painter.save();
                OnDrawCell(*this, painter, column, row, rect, state);
                painter.restore();
            }
            painter.setClipping(false);
        }
    }

    if (focused) {
        // Drawn after the loop, as the cells' own backgrounds would cover it otherwise.
        QRect current = cellRect(currentColumn_, currentRow_);
        if (rowSelect_)
            current = cellRect(0, currentRow_).united(cellRect(columns_ - 1, currentRow_));
        QPen dotted(highlightedText, 0, Qt::CustomDashLine);
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline falls one pixel beyond the rectangle's width and height, so both are
        // cut by 1 to stay on the cell.
        painter.drawRect(current.adjusted(0, 0, -1, -1));
    }
}

void CellGrid::moveBy(int columns, int rows) {
    // A page down from row 95 of 100 with 10 rows in view stops at row 99 and is not refused.
    setCurrentCell(std::clamp(currentColumn_ + columns, 0, columns_ - 1),
                   std::clamp(currentRow_ + rows, 0, rows_ - 1));
}

void CellGrid::keyPressEvent(QKeyEvent* event) {
    const int page = fullyVisibleRows();
    switch (event->key()) {
    case Qt::Key_Up:
        moveBy(0, -1);
        break;
    case Qt::Key_Down:
        moveBy(0, 1);
        break;
    case Qt::Key_PageUp:
        moveBy(0, -page);
        break;
    case Qt::Key_PageDown:
        moveBy(0, page);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = event->key() == Qt::Key_Left ? -1 : 1;
        // With whole rows selected the keys scroll sideways instead.
        if (rowSelect_)
            horizontalScrollBar()->setValue(leftColumn() + step);
        else
            moveBy(step, 0);
        break;
    }
    case Qt::Key_Home:
        // Home stays in the current row; with Ctrl it goes to the first row as well.
        setCurrentCell(0, event->modifiers() & Qt::ControlModifier ? 0 : currentRow_);
        break;
    case Qt::Key_End:
        setCurrentCell(columns_ - 1,
                       event->modifiers() & Qt::ControlModifier ? rows_ - 1 : currentRow_);
        break;
    default:
        // Keys not handled here go to the base class, which decides whether they are accepted;
        // hence the return past the accept below.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CellGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() >= 0)
        setCurrentCell(cell.x(), cell.y());
    pressPos_ = event->position().toPoint();
    // A press beside the cells stores -1, which keeps mouseMoveEvent from starting a drag.
    pressCell_ = cell;
    event->accept();
}

void CellGrid::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both directions: with a drag distance of 10, a move of 6 across
    // and 5 down is enough.
    if (pressCell_.x() < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressPos_).manhattanLength() <
            QApplication::startDragDistance()) {
        event->ignore();
        return;
    }
    // One drag per press.
    const QPoint cell = std::exchange(pressCell_, QPoint(-1, -1));
    event->accept();
    if (OnStartDrag)
        OnStartDrag(*this, cell.x(), cell.y());
}

void CellGrid::mouseReleaseEvent(QMouseEvent* event) {
    pressCell_ = QPoint(-1, -1);
    event->ignore();
}

void CellGrid::wheelEvent(QWheelEvent* event) {
    // One row per notch; finer wheels add up to a notch first.
    wheelRemainder_ += event->angleDelta().y();
    // A notch is 120. Three turns of 50 add up to 150, which gives one step and leaves 30 for the
    // next event. Turning back works alike, since the division rounds towards zero.
    const int steps = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    wheelRemainder_ -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        moveBy(0, -steps);
    event->accept();
}

void CellGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The dotted frame shows only with focus, so the current cell must be painted when focus comes
    // and again when it goes.
    updateCurrent();
    // The grid as a whole has been announced; the cell in it comes next.
    announceFocusedCell(*this);
}

void CellGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    updateCurrent();
}

} // namespace zendrilo
