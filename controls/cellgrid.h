#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QStaticText>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zendrilo {

// How a cell's owned object is destroyed; its address also names the type.
struct CellObjectKind {
    void (*destroy)(void*) noexcept;
};
template <class T>
inline constexpr CellObjectKind cellObjectKind{
    [](void* object) noexcept { delete static_cast<T*>(object); }};

// A grid of equal cells in the manner of a string grid: every cell holds a
// text and at most one owned object of any type. No fixed cells, no editing,
// no resizing by the user. One current cell (or row), moved by a left click,
// the cursor keys and the wheel, and always scrolled into view. Scrolling
// goes by whole cells. Only the visible cells are painted, so painting costs
// the same however many cells are filled; empty cells take no memory.
class CellGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct CellState {
        bool selected = false;
        bool focused = false;
    };
    // Runs after the standard drawing of each painted cell, clipped to it.
    // rect is in viewport pixels.
    using DrawCellHandler = std::function<void(CellGrid& grid, QPainter& painter, int column,
                                               int row, const QRect& rect, CellState state)>;

    static constexpr int maxLineWidth = 5;
    static QColor lineColour() { return QColor(192, 192, 192); }

    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    int columnCount() const { return columns_; }
    void setColumnCount(int count);
    int rowCount() const { return rows_; }
    // Growing by rows keeps every cell; shrinking drops the cells cut off.
    void setRowCount(int count);
    int defaultColumnWidth() const { return columnWidth_; }
    void setDefaultColumnWidth(int width);
    int defaultRowHeight() const { return rowHeight_; }
    void setDefaultRowHeight(int height);
    // Silver lines of this width (0 to 5) between all cells; the cells keep
    // their size.
    int gridLineWidth() const { return lineWidth_; }
    void setGridLineWidth(int width);
    QColor backgroundColour() const { return background_; }
    void setBackgroundColour(const QColor& colour);
    QColor fontColour() const { return fontColour_; }
    void setFontColour(const QColor& colour);
    // The whole current row is selected instead of one cell.
    bool rowSelect() const { return rowSelect_; }
    void setRowSelect(bool on);

    // Cells outside the grid read as empty; writes to them are ignored.
    QString text(int column, int row) const;
    void setText(int column, int row, const QString& text);
    bool hasObject(int column, int row) const;
    // The cell's object if it is a T, else null.
    template <class T> T* object(int column, int row) const {
        return static_cast<T*>(objectOf(column, row, &cellObjectKind<T>));
    }
    // The cell takes the object and destroys any it held before.
    template <class T> void setObject(int column, int row, std::unique_ptr<T> object) {
        if (!isInside(column, row))
            return;
        adoptObject(column, row, object.release(), &cellObjectKind<T>);
    }

    // For the end of the program: the cells and their objects are left to
    // the system, which takes their memory back with the process at once,
    // while freeing 200,000 icons one by one holds the end up for most of a
    // second. The grid is empty afterwards. Only for the end: the cells are
    // never destroyed.
    void leaveCellsToTheEnd();

    int currentColumn() const { return currentColumn_; }
    int currentRow() const { return currentRow_; }
    // Moves the current cell and scrolls it into view; ignored outside.
    void setCurrentCell(int column, int row);

    int topRow() const;
    int leftColumn() const;
    // In viewport pixels; the cell's place even when scrolled out of view.
    QRect cellRect(int column, int row) const;
    // The cell at a viewport point, or (-1, -1) where there is none.
    QPoint cellAt(const QPoint& viewportPos) const;

    DrawCellHandler OnDrawCell;
    // A left press on a cell, then a move past the platform's drag distance
    // with the button still down: the cell pressed. The press itself has
    // made it current, as a click does.
    std::function<void(CellGrid& grid, int column, int row)> OnStartDrag;

signals:
    void currentCellChanged(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    class OwnedObject {
    public:
        OwnedObject() = default;
        OwnedObject(void* object, const CellObjectKind* kind) : object_(object), kind_(kind) {}
        OwnedObject(OwnedObject&& other) noexcept;
        OwnedObject& operator=(OwnedObject&& other) noexcept;
        ~OwnedObject();
        void* get(const CellObjectKind* kind) const { return kind_ == kind ? object_ : nullptr; }
        bool isSet() const { return object_ != nullptr; }

    private:
        void* object_ = nullptr;
        const CellObjectKind* kind_ = nullptr;
    };
    struct Cell {
        QString text;
        OwnedObject object;
        // The text laid out for painting, made at its first paint: a cell
        // that is repainted often (a ticking value) lays out only when its
        // text changes. Follows a change of the painter's font by itself.
        std::optional<QStaticText> layout;
    };

    // Glyphs of the characters ticking values are made of (digits, a colon,
    // a space, "ms"), looked up once per font. Such a text changes at every
    // refresh, and its fresh layout cost more than the rest of its cell's
    // paint. Placed by their advances the glyphs land where a layout puts
    // them; that is checked once per font on every pair of the characters
    // (no kerning, no ligature), and a font that differs keeps the layout.
    struct PlainGlyphs;
    // The grid's font as this screen can draw it; the glyphs follow it.
    QFont drawingFont() const;
    const PlainGlyphs& plainGlyphs(const QFont& font);
    // The text as a glyph run from the top left of its line, if it is made
    // of those characters alone and the font allows it.
    std::optional<QGlyphRun> plainRun(const QFont& font, const QString& text);
    static bool isPlain(const QString& text);
    // The part of a cell to repaint when its text changes.
    QRect changedPart(const QRect& cell, const QString& before, const QString& after);

    static quint64 key(int column, int row) {
        return quint64(quint32(row)) << 32 | quint32(column);
    }
    bool isInside(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }
    const Cell* find(int column, int row) const;
    void* objectOf(int column, int row, const CellObjectKind* kind) const;
    void adoptObject(int column, int row, void* object, const CellObjectKind* kind);
    void dropCellsOutside();

    int pitchX() const { return columnWidth_ + lineWidth_; }
    int pitchY() const { return rowHeight_ + lineWidth_; }
    int fullyVisibleColumns() const;
    int fullyVisibleRows() const;
    void updateScrollBars();
    void scrollIntoView(int column, int row);
    void moveBy(int columns, int rows);
    void updateCurrent();

    int columns_ = 5;
    int rows_ = 5;
    int columnWidth_ = 64;
    int rowHeight_ = 24;
    int lineWidth_ = 0;
    QColor background_ = Qt::white;
    QColor fontColour_ = Qt::black;
    bool rowSelect_ = false;
    int currentColumn_ = 0;
    int currentRow_ = 0;
    // The viewport as the scroll bars leave it, worked out with them.
    QSize view_;
    int wheelRemainder_ = 0;
    QPoint pressPos_;
    QPoint pressCell_{-1, -1};
    // Ordered rather than hashed: a hash table rehashes all its cells now and
    // then as they grow, which with 200,000 icons stalls one placement for a
    // tenth of a second.
    std::map<quint64, Cell> cells_;
    std::unique_ptr<PlainGlyphs> plainGlyphs_;
};

} // namespace zendrilo
