/*
 * Answers the questions an assistive tool asks about the painted controls and tells it when a grid
 * changes. The factory given to Qt picks an interface by class name; the grid's interface then
 * makes cell interfaces on demand, hands them to Qt's interface cache and keeps their ids. Cells
 * hold no copy of text or selection, so an answer is as fresh as the grid itself. In the other
 * direction the announce functions look up the grid's interface and send events through it, and a
 * table change sent this way comes back to the interface and clears out cells whose place is gone.
 */
#include "controls/accessible.h"

#include "controls/cellgrid.h"
#include "controls/imagebutton.h"
#include "controls/secondarywindow.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <limits>

namespace zendrilo {

namespace {

// Offers a press as the single action, in place of the list QAccessibleWidget would give, and
// ignores requests for other action names.
class AccessibleImageButton : public QAccessibleWidget {
public:
    explicit AccessibleImageButton(TImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (action != pressAction())
            return;
        // Queued: a click may open a modal dialog, and the tool that asked
        // must have its answer first, not when the dialog closes.
        QPointer<TImageButton> button(static_cast<TImageButton*>(widget()));
        // The button is also the context object, so Qt drops the queued call if the button is
        // destroyed first. The conditions inside are tested when the call runs, not when the tool
        // asks, because the button may be hidden, disabled or blocked in between.
        QMetaObject::invokeMethod(
            button,
            [button] {
                // Only where a mouse click could reach it now: shown,
                // enabled, and no modal window over its own.
                if (button && button->isVisible() && button->isEnabled() &&
                    !SecondaryWindow::mainWindowBlocked(button->window()))
                    button->click();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// One cell, known by its place; it reads the grid afresh on every question.
class AccessibleGridCell : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    AccessibleGridCell(CellGrid* grid, int column, int row)
        : grid_(grid), column_(column), row_(row) {}

    // False once the grid is destroyed or has shrunk past this place. Negative places aren't
    // tested here because AccessibleCellGrid::cell() refuses to make them. The methods that read
    // the grid for an answer check this first, since a tool may still hold a cell that has lost
    // its place.
    bool isValid() const override {
        return grid_ && column_ < grid_->columnCount() && row_ < grid_->rowCount();
    }
    // A cell is no QObject, so events about it must name the interface itself, as announce() does.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // The cell's text is given as its name; other kinds of text, such as a description or a value,
    // come back empty.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return grid_->text(column_, row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        // cellRect() counts from the viewport, so the viewport and not the grid does the mapping
        // to the screen; a frame or header around the viewport would otherwise shift the result. A
        // cell scrolled out of view still gets a rectangle, and state() marks it as offscreen.
        const QRect place = grid_->cellRect(column_, row_);
        return QRect(grid_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // Keyboard focus belongs to the grid widget, so the focused cell is the current one while
        // the grid has focus. This stays a single cell even when the whole row is selected.
        state.focused =
            grid_->hasFocus() && column_ == grid_->currentColumn() && row_ == grid_->currentRow();
        // A cell that shows even partly still counts as on screen.
        if (!grid_->viewport()->rect().intersects(grid_->cellRect(column_, row_)))
            state.offscreen = true;
        return state;
    }

    // The caller turns the void pointer straight back into the interface asked for. With several
    // base classes these lie at different addresses, so each cast must name the exact base;
    // returning plain "this" would give a wrong pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The table cell.
    bool isSelected() const override {
        // With row selection every cell of the current row is selected, otherwise just the one
        // where current row and column meet. isValid() comes first because it also guards against
        // a destroyed grid.
        return isValid() && row_ == grid_->currentRow() &&
               (grid_->rowSelect() || column_ == grid_->currentColumn());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Focusing a cell makes it current, as a click on it does.
    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action != setFocusAction() || !isValid() || !grid_->isEnabled())
            return;
        // Focus is taken before the move: announceCurrentCell() sends a focus event only while the
        // grid has focus.
        grid_->setFocus(Qt::OtherFocusReason);
        grid_->setCurrentCell(column_, row_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int column() const { return column_; }
    int row() const { return row_; }

private:
    // Becomes null when the grid is destroyed, which a cell interface held by a tool may outlive.
    QPointer<CellGrid> grid_;
    int column_;
    int row_;
};

// Cells are made when a tool asks for them and live as long as their place
// does: a grid of many rows costs nothing until someone looks.
class AccessibleCellGrid : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit AccessibleCellGrid(CellGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The timer's handler captures this object, so the timer must go with it. The timer is also a
    // child of the grid, which may have destroyed it already; the QPointer is then null and the
    // delete does nothing. The cells were registered with Qt and are destroyed through it, by id.
    ~AccessibleCellGrid() override {
        delete renamer_.data();
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }

    // A ticking value would otherwise be told a hundred times a second: the
    // names changed are told together, a few times a second at most.
    void renamed(int column, int row) {
        // A cell no tool has asked for has no name to correct, so its changes end here without
        // starting the timer.
        if (!cells_.contains(key(column, row)))
            return;
        renamedCells_.insert(key(column, row));
        if (!renamer_) {
            renamer_ = new QTimer(grid());
            renamer_->setSingleShot(true);
            renamer_->setInterval(renameDelayMs);
            QObject::connect(renamer_, &QTimer::timeout, renamer_, [this] { tellRenamed(); });
        }
        // A running timer is left alone. Restarting it at each change would put the report off for
        // as long as a value keeps ticking. Changes to one cell at 0, 100 and 200 ms thus lead to
        // one event at about 250 ms.
        if (!renamer_->isActive())
            renamer_->start();
    }

    static constexpr int renameDelayMs = 250;

    CellGrid* grid() const { return static_cast<CellGrid*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override {
        // Multiplied in 64 bits, since 50,000 columns by 50,000 rows make 2,500,000,000 cells,
        // more than an int holds; the result is then capped at the largest int.
        const qint64 count = qint64(grid()->columnCount()) * grid()->rowCount();
        return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    }
    // Children are numbered row by row. With 5 columns, index 12 is column 12 % 5 = 2 and row 12 /
    // 5 = 2. A grid without columns has a child count of 0, so the range check also keeps the
    // division from meeting a zero.
    QAccessibleInterface* child(int index) const override {
        const int columns = grid()->columnCount();
        if (index < 0 || index >= childCount())
            return nullptr;
        return cell(index % columns, index / columns);
    }
    // The reverse of child(): column 2 and row 2 of a 5-column grid give 2 * 5 + 2 = 12.
    // Interfaces of another type, cells of another grid and cells whose place is gone give -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* one = dynamic_cast<const AccessibleGridCell*>(child);
        if (!one || one->table() != this || !one->isValid())
            return -1;
        return one->row() * grid()->columnCount() + one->column();
    }
    // The point comes in screen pixels. Points outside the viewport are turned away before the
    // grid is asked, and a negative column from cellAt() means that no cell lies there.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        if (!grid()->viewport()->rect().contains(at))
            return nullptr;
        const QPoint place = grid()->cellAt(at);
        return place.x() < 0 ? nullptr : cell(place.x(), place.y());
    }
    QAccessibleInterface* focusChild() const override {
        if (!grid()->hasFocus())
            return nullptr;
        return cell(grid()->currentColumn(), grid()->currentRow());
    }

    // The table.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return grid()->columnCount(); }
    int rowCount() const override { return grid()->rowCount(); }
    // The table interface puts the row first, while cell() and the grid put the column first; the
    // swap here is intended.
    QAccessibleInterface* cellAt(int row, int column) const override { return cell(column, row); }
    int selectedCellCount() const override {
        return grid()->rowSelect() ? grid()->columnCount() : 1;
    }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        const int row = grid()->currentRow();
        if (grid()->rowSelect()) {
            for (int column = 0; column < grid()->columnCount(); ++column)
                cells.append(cell(column, row));
        } else {
            cells.append(cell(grid()->currentColumn(), row));
        }
        return cells;
    }
    // A row or column counts as selected when all of its cells are.
    int selectedColumnCount() const override { return selectedColumns().size(); }
    int selectedRowCount() const override { return selectedRows().size(); }
    // The selection never spans two rows, so a column can be wholly selected only in a grid of one
    // row. There, row selection covers every column, and cell selection covers the current one.
    QList<int> selectedColumns() const override {
        if (grid()->rowCount() != 1)
            return {};
        if (grid()->rowSelect()) {
            QList<int> all;
            for (int column = 0; column < grid()->columnCount(); ++column)
                all.append(column);
            return all;
        }
        return {grid()->currentColumn()};
    }
    // A whole row is selected either by row selection or because its single cell is the current
    // one. With 3 columns and no row selection the list is empty.
    QList<int> selectedRows() const override {
        if (grid()->rowSelect() || grid()->columnCount() == 1)
            return {grid()->currentRow()};
        return {};
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // There is always exactly one current cell or row: a tool may move it
    // where a whole row or column is one, and never clear it.
    bool selectRow(int row) override {
        // An empty selectedRows() means that rows can't be selected whole in this grid, so the
        // request is refused rather than answered by selecting one cell. A successful move keeps
        // the current column.
        if (row < 0 || row >= grid()->rowCount() || selectedRows().isEmpty())
            return false;
        grid()->setCurrentCell(grid()->currentColumn(), row);
        return true;
    }
    bool selectColumn(int column) override {
        // Row selection is refused too: in a one-row grid it already selects every column, so no
        // single one can be picked out. The row passed below is 0 because no other exists.
        if (column < 0 || column >= grid()->columnCount() || grid()->rowCount() != 1 ||
            grid()->rowSelect())
            return false;
        grid()->setCurrentCell(column, 0);
        return true;
    }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Qt calls this when a table change event is sent through updateAccessibility(), as
    // announceRows() does. The kind of change doesn't matter here: each known cell is checked
    // against the grid's present size.
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropCellsOutside(); }

    // The cell's interface if a tool has asked for it before.
    AccessibleGridCell* knownCell(int column, int row) const {
        const auto it = cells_.constFind(key(column, row));
        if (it == cells_.cend())
            return nullptr;
        // The cast relies on cell() being the one place that fills cells_, always with an
        // AccessibleGridCell. The result can still be null if Qt no longer knows the id.
        return static_cast<AccessibleGridCell*>(QAccessible::accessibleInterface(*it));
    }

    // Gives the same interface for the same place for as long as it is registered, so a tool can
    // recognise a cell it has met. Places outside the grid give null and leave no entry behind.
    AccessibleGridCell* cell(int column, int row) const {
        if (column < 0 || row < 0 || column >= grid()->columnCount() || row >= grid()->rowCount())
            return nullptr;
        if (AccessibleGridCell* known = knownCell(column, row))
            return known;
        auto* made = new AccessibleGridCell(grid(), column, row);
        // Registering gives Qt's cache the ownership and yields the id that events need. From here
        // on the cell must be destroyed through deleteAccessibleInterface(), not with delete.
        cells_.insert(key(column, row), QAccessible::registerAccessibleInterface(made));
        return made;
    }

private:
    // The row fills the upper 32 bits and the column the lower: column 3 of row 2 gives 2 *
    // 4294967296 + 3 = 8589934595. Going through quint32 keeps a negative column from spreading
    // its sign bits over the row. tellRenamed() takes the key apart again and must match.
    static quint64 key(int column, int row) {
        return quint64(quint32(row)) << 32 | quint32(column);
    }

    void dropCellsOutside() {
        for (auto it = cells_.begin(); it != cells_.end();) {
            const auto* one =
                static_cast<AccessibleGridCell*>(QAccessible::accessibleInterface(*it));
            if (one && one->isValid()) {
                ++it;
                continue;
            }
            // The interface is deleted while the iterator still holds its id. erase() then returns
            // the next entry, which is why the iterator is advanced by hand only where a cell is
            // kept.
            QAccessible::deleteAccessibleInterface(*it);
            it = cells_.erase(it);
        }
    }

    void tellRenamed() {
        // The set is emptied before anything is sent, so a change that arrives during the sending
        // joins the next round and can't disturb this loop.
        const QSet<quint64> renamed = std::exchange(renamedCells_, {});
        for (const quint64 place : renamed) {
            // The cell is looked up again from its place, because it may have been dropped between
            // the change and the timer's end.
            AccessibleGridCell* cell = knownCell(int(place & 0xffffffffu), int(place >> 32));
            if (!cell || !cell->isValid())
                continue;
            QAccessibleEvent event(cell, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    // Ids by place, for the cells made so far. Mutable because cell() adds entries while answering
    // const questions.
    mutable QHash<quint64, QAccessible::Id> cells_;
    // Places waiting for the next report; a set, so a cell changed many times is told once.
    QSet<quint64> renamedCells_;
    QPointer<QTimer> renamer_;
};

// Qt tries the object's class name and then those of its base classes, so derived controls are
// served as well. The names must match the meta-object's spelling, namespace included. Null means
// "not ours" and lets Qt go on looking; an interface returned here passes to Qt's cache.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TImageButton"))
        if (auto* button = qobject_cast<TImageButton*>(object))
            return new AccessibleImageButton(button);
    if (className == QLatin1String("zendrilo::CellGrid"))
        if (auto* grid = qobject_cast<CellGrid*>(object))
            return new AccessibleCellGrid(grid);
    // A plain widget window would be a nameless-looking filler to a screen
    // reader; these windows are dialogs modal to the main window.
    if (className == QLatin1String("zendrilo::SecondaryWindow"))
        if (auto* window = qobject_cast<SecondaryWindow*>(object))
            return new QAccessibleWidget(window, QAccessible::Dialog);
    return nullptr;
}

// The grid's interface when a tool is listening, else null (and nothing made).
AccessibleCellGrid* listenedGrid(CellGrid& grid) {
    // This test comes before the query because the query makes the interface if there is none yet.
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<AccessibleCellGrid*>(QAccessible::queryAccessibleInterface(&grid));
}

// Takes null so that callers can pass the result of knownCell() or cell() unchecked.
void announce(QAccessibleInterface* cell, QAccessible::Event type) {
    if (!cell)
        return;
    QAccessibleEvent event(cell, type);
    QAccessible::updateAccessibility(&event);
}

void announceRows(CellGrid& grid, QAccessibleTableModelChangeEvent::ModelChangeType change,
                  int firstRow, int lastRow) {
    if (!listenedGrid(grid))
        return;
    // The event names the grid, not a cell; Qt finds the table interface from it and calls its
    // modelChange(). Row and column bounds are inclusive, hence the count less one.
    QAccessibleTableModelChangeEvent event(&grid, change);
    event.setFirstRow(firstRow);
    event.setLastRow(lastRow);
    event.setFirstColumn(0);
    event.setLastColumn(grid.columnCount() - 1);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installAccessibleInterfaces() {
    // The static's initialiser runs on the first call only, so every control may call this without
    // adding the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void announceCellText(CellGrid& grid, int column, int row) {
    // Only a cell a tool knows can have a name it must forget.
    if (AccessibleCellGrid* table = listenedGrid(grid))
        table->renamed(column, row);
}

// To be called after the grid has moved, with the place it left: the new place is read from the
// grid, and a tool that asks the old cell on hearing the event must find it no longer selected.
void announceCurrentCell(CellGrid& grid, int oldColumn, int oldRow) {
    AccessibleCellGrid* table = listenedGrid(grid);
    if (!table)
        return;
    const int column = grid.currentColumn();
    const int row = grid.currentRow();
    if (grid.rowSelect()) {
        // Moving along the row changes no selection when whole rows are selected, so only the
        // focus event below is sent.
        if (row != oldRow) {
            for (int each = 0; each < grid.columnCount(); ++each) {
                // The cells left behind are told only if a tool already knows them, as nobody
                // holds an outdated state of the others. The newly selected ones are made if
                // needed, since the tool is about to be pointed to them.
                announce(table->knownCell(each, oldRow), QAccessible::Selection);
                announce(table->cell(each, row), QAccessible::Selection);
            }
        }
    } else {
        announce(table->knownCell(oldColumn, oldRow), QAccessible::Selection);
        announce(table->cell(column, row), QAccessible::Selection);
    }
    if (grid.hasFocus())
        announce(table->cell(column, row), QAccessible::Focus);
}

void announceFocusedCell(CellGrid& grid) {
    if (AccessibleCellGrid* table = listenedGrid(grid))
        announce(table->cell(grid.currentColumn(), grid.currentRow()), QAccessible::Focus);
}

// The grid's row count must already include the new rows. Growing from 5 to 8 rows, firstRow is 5
// and the last row reported is 7.
void announceRowsAdded(CellGrid& grid, int firstRow) {
    announceRows(grid, QAccessibleTableModelChangeEvent::RowsInserted, firstRow,
                 grid.rowCount() - 1);
}

void announceCellsRenumbered(CellGrid& grid) {
    // A reset tells the tool to forget what it knew of the table. Cell interfaces whose place
    // still exists stay registered and answer with what the grid now holds there.
    announceRows(grid, QAccessibleTableModelChangeEvent::ModelReset, 0, grid.rowCount() - 1);
}

} // namespace zendrilo
