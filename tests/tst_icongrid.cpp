/*
 * Drives a real CellGrid inside a shown window and checks what a user would see. One window serves
 * all tests, while each test or data row gets its own grid, made before it and deleted after it.
 * Input goes in through placeIcon, the grid's setters or synthetic wheel, key and mouse events.
 * The outcome is read back from the grid's getters or from pixels grabbed off its viewport. A test
 * that deletes the grid itself must leave the shared pointer null or pointing to a new grid,
 * because the clean-up deletes it again.
 */
#include "controls/cellgrid.h"
#include "controls/iconimage.h"
#include "icons/icongrid.h"
#include "icons/iconobject.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

using zendrilo::CellGrid;
using zendrilo::Icon;

namespace {

// A 32 x 32 colour icon: red on a checkerboard, transparent between. The
// RGB under the transparent pixels is green, so drawing without the mask
// shows.
Icon checkerIcon() {
    Icon icon;
    QImage colour;
    QImage mask;
    colour = QImage(32, 32, QImage::Format_ARGB32);
    mask = QImage(32, 32, QImage::Format_Mono);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool opaque = (x + y) % 2 == 0;
            // For ARGB32, setPixel takes the raw colour and for Mono the bit itself. Pixel 0,0 has
            // an even sum, so it is opaque red with mask bit 0; pixel 1,0 is green with alpha 0
            // and mask bit 1.
            colour.setPixel(x, y, opaque ? 0xffff0000u : 0x0000ff00u);
            mask.setPixel(x, y, opaque ? 0 : 1);
        }
    }
    icon.colour = zendrilo::pixelsOf(colour);
    icon.mask = zendrilo::maskBitsOf(mask);
    return icon;
}

// A black-and-white icon: quadrants black, white, transparent and inverting
// (AND/XOR 0/0, 0/1, 1/0, 1/1).
Icon monoIcon() {
    Icon icon;
    QImage colour;
    QImage mask;
    // Twice the icon's height: rows 0 to 31 hold the AND bits and rows 32 to 63 the XOR bits. The
    // colour image stays null, so the mask carries the whole picture.
    mask = QImage(32, 64, QImage::Format_Mono);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool right = x >= 16;
            const bool bottom = y >= 16;
            mask.setPixel(x, y, bottom ? 1 : 0);
            // The XOR bit of a pixel lies 32 rows below its AND bit. Pixel 20,20 gets AND 1 at
            // 20,20 and XOR 1 at 20,52, which inverts the background.
            mask.setPixel(x, y + 32, right ? 1 : 0);
        }
    }
    icon.colour = zendrilo::pixelsOf(colour);
    icon.mask = zendrilo::maskBitsOf(mask);
    return icon;
}

// A tracked object of the generic grid's own.
struct Probe {
    // The counter belongs to the test and is only pointed to, so it has to be alive whenever a
    // Probe is destroyed.
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    ~Probe() { ++*destroyed; }
    int* destroyed;
};

// Unites a 1 x 1 rectangle for every pixel that differs from the background. With no such pixel
// the result stays invalid, which callers test with isValid(). Edges are inclusive, as QRect
// counts them: ink up to the last pixel of a 109 wide cell at 0 gives right() 108. The area must
// lie inside the image, since a pixel outside reads as an invalid colour and would count as ink.
QRect inkBounds(const QImage& image, const QRect& area, const QColor& background) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class IconGridTest : public QObject {
    Q_OBJECT

    QWidget* window = nullptr;
    // Belongs to the running test: init() sets it and cleanup() deletes it, also after a failed
    // check.
    CellGrid* grid = nullptr;

    // True only when the whole cell is visible; a cell cut by the viewport's edge does not count.
    bool inView(int column, int row) const {
        return grid->viewport()->rect().contains(grid->cellRect(column, row));
    }
    // Delivers the event straight to the viewport, so its effect is there on return. One notch is
    // 120; a positive delta turns the wheel up, a negative one down. The pixel delta stays null,
    // which leaves the angle as the only measure of movement.
    void sendWheel(int delta) {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
    }

private slots:
    void initTestCase() {
        window = new QWidget;
        window->resize(742, 499);
        window->show();
        // Scroll bars count as visible only inside a shown window, so the tests must not start
        // earlier. A failure here makes Qt Test skip them all.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanupTestCase() { delete window; }
    void init() {
        grid = zendrilo::createStringGrid1(window);
        grid->show();
        // Handles the events that showing the grid has queued, so that sizes and scroll bars are
        // settled before the test looks at them.
        QCoreApplication::processEvents();
    }
    void cleanup() { delete grid; }

    void layout() {
        QCOMPARE(grid->objectName(), QString("StringGrid1"));
        QCOMPARE(grid->geometry(), QRect(175, 41, 566, 434));
        QCOMPARE(grid->frameShape(), QFrame::NoFrame);
        QCOMPARE(grid->columnCount(), 5);
        QCOMPARE(grid->rowCount(), 8);
        // Without grid lines the cells touch: cell 1,1 starts exactly one cell width and one cell
        // height from the corner.
        QCOMPARE(grid->cellRect(1, 1), QRect(109, 61, 109, 61));
        QCOMPARE(grid->gridLineWidth(), 0);
        QCOMPARE(grid->backgroundColour(), QColor(Qt::white));
        QCOMPARE(grid->fontColour(), QColor(Qt::black));
        QCOMPARE(grid->font().family(), QString("MS Sans Serif"));
        QCOMPARE(grid->font().pixelSize(), 11);
        QCOMPARE(grid->focusPolicy(), Qt::StrongFocus);
        // 8 rows of 61 exceed the height; 5 columns of 109 fit the width.
        QVERIFY(grid->verticalScrollBar()->isVisible());
        // The vertical bar takes part of the width. The columns need 5 * 109 = 545 of 566 pixels,
        // so a bar wider than the remaining 21 would bring up the horizontal one as well.
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
    }

    void placement_data() {
        QTest::addColumn<int>("earlier"); // icons placed by an earlier run
        QTest::addColumn<int>("now");
        // Column in x, row in y. Icon n, counted from 0, belongs in column n % 5 and row n / 5.
        QTest::addColumn<QPoint>("lastCell");
        QTest::addColumn<int>("rows");

        QTest::newRow("first icon of the run") << 0 << 1 << QPoint(0, 0) << 8;
        QTest::newRow("40 icons fill the 8 rows") << 0 << 40 << QPoint(4, 7) << 8;
        // 41 icons end with number 40: 40 % 5 = 0 and 40 / 5 = 8, the ninth row, so the grid has
        // to grow by one.
        QTest::newRow("icon 40 adds exactly row 9") << 0 << 41 << QPoint(0, 8) << 9;
        QTest::newRow("icon 45 adds row 10") << 0 << 46 << QPoint(0, 9) << 10;
        QTest::newRow("second run continues after 7") << 7 << 1 << QPoint(2, 1) << 8;
        // 38 + 5 icons end with number 42, in column 2 of row 8.
        QTest::newRow("second run adds a row") << 38 << 5 << QPoint(2, 8) << 9;
    }
    void placement() {
        QFETCH(int, earlier);
        QFETCH(int, now);
        QFETCH(QPoint, lastCell);
        QFETCH(int, rows);
        // placeIcon advances this counter, and it is all that a later run takes over from an
        // earlier one. That is why one loop can stand for both runs.
        qint32 placed = 0;
        for (int i = 0; i < earlier + now; ++i)
            placeIcon(*grid, placed, QStringLiteral("file Icon %1").arg(i), checkerIcon());
        QCOMPARE(placed, earlier + now);
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), lastCell);
        QCOMPARE(grid->text(lastCell.x(), lastCell.y()),
                 QStringLiteral("file Icon %1").arg(placed - 1));
        const zendrilo::IconObject* object =
            grid->object<zendrilo::IconObject>(lastCell.x(), lastCell.y());
        QVERIFY(object);
        QCOMPARE(toImage(object->icon().colour).size(), QSize(32, 32));
        // Nothing beyond the last icon is filled.
        const int next = lastCell.y() * 5 + lastCell.x() + 1;
        // After a last cell of 4,7 the next number is 40, which is cell 0,8 of a grid with 8 rows.
        // Asking outside the grid must therefore answer "no object" and an empty text.
        QVERIFY(!grid->hasObject(next % 5, next / 5));
        QVERIFY(grid->text(next % 5, next / 5).isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(inView(lastCell.x(), lastCell.y()));
    }

    void counterDecidesPlacementNotGrid() {
        // The grid is empty, yet the first icon goes to number 7, cell 2,1, and the second to 3,1.
        // On the new grid "c" follows as number 9 in cell 4,1, and cell 0,0 stays empty.
        qint32 placed = 7;
        placeIcon(*grid, placed, "a", checkerIcon());
        placeIcon(*grid, placed, "b", checkerIcon());
        QCOMPARE(placed, 9);
        // A new grid does not start the count again: the counter goes on.
        delete grid;
        grid = zendrilo::createStringGrid1(window);
        placeIcon(*grid, placed, "c", checkerIcon());
        QCOMPARE(placed, 10);
        QCOMPARE(grid->text(4, 1), QString("c"));
        QVERIFY(grid->text(0, 0).isEmpty());
    }

    void wheelAndKeys_data() {
        QTest::addColumn<QPoint>("start");
        // Steps separated by spaces: a key name, or "wheel" with the signed delta attached.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QPoint>("end");
        QTest::newRow("wheel down one row") << QPoint(2, 0) << "wheel-120" << QPoint(2, 1);
        QTest::newRow("wheel up at first row stays") << QPoint(2, 0) << "wheel120" << QPoint(2, 0);
        QTest::newRow("wheel down at last row stays")
            << QPoint(3, 7) << "wheel-120" << QPoint(3, 7);
        // 360 / 120 = 3 rows in a single event, from row 6 up to row 3.
        QTest::newRow("three notches at once") << QPoint(0, 6) << "wheel360" << QPoint(0, 3);
        QTest::newRow("notches beyond the first row stop there")
            << QPoint(0, 1) << "wheel600" << QPoint(0, 0);
        // Neither event makes a full notch, but -60 and -60 add up to -120. The grid has to carry
        // the remainder from one event to the next.
        QTest::newRow("half notches add up") << QPoint(0, 0) << "wheel-60 wheel-60" << QPoint(0, 1);
        QTest::newRow("down to the last row") << QPoint(1, 6) << "down" << QPoint(1, 7);
        QTest::newRow("down at last row stays") << QPoint(1, 7) << "down" << QPoint(1, 7);
        QTest::newRow("up at first row stays") << QPoint(1, 0) << "up" << QPoint(1, 0);
        QTest::newRow("left at first column stays") << QPoint(0, 3) << "left" << QPoint(0, 3);
        QTest::newRow("right at last column stays") << QPoint(4, 3) << "right" << QPoint(4, 3);
        QTest::newRow("right moves") << QPoint(3, 3) << "right" << QPoint(4, 3);
    }
    void wheelAndKeys() {
        QFETCH(QPoint, start);
        QFETCH(QString, input);
        QFETCH(QPoint, end);
        grid->setCurrentCell(start.x(), start.y());
        // All steps act on the same grid, so what one leaves behind counts for the next. Cutting
        // off the five letters of "wheel" turns "wheel-120" into -120.
        for (const QString& step : input.split(' ')) {
            if (step.startsWith("wheel"))
                sendWheel(step.mid(5).toInt());
            else if (step == "down")
                QTest::keyClick(grid, Qt::Key_Down);
            else if (step == "up")
                QTest::keyClick(grid, Qt::Key_Up);
            else if (step == "left")
                QTest::keyClick(grid, Qt::Key_Left);
            else if (step == "right")
                QTest::keyClick(grid, Qt::Key_Right);
        }
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), end);
        QVERIFY(inView(end.x(), end.y()));
    }

    void clickMovesCurrentCell() {
        // x is 332 and y is 66, five pixels inside column 3 and row 1.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(109 * 3 + 5, 61 + 5));
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(3, 1));
        QVERIFY(!grid->hasObject(3, 1));
        // This point lies in cell 0,0. The right button must not select it, so the current cell
        // remains 3,1.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(3, 1));
    }

    void lineWidthKeepsCellSize() {
        grid->setGridLineWidth(5);
        QCoreApplication::processEvents();
        // Lines are added between cells and take nothing from them: 109 + 5 = 114 and 61 + 5 = 66,
        // at an unchanged 109 x 61.
        QCOMPARE(grid->cellRect(1, 1), QRect(114, 66, 109, 61));
        // Five columns and the four lines between them need 565 of 566 pixels, which leaves too
        // little beside the vertical bar.
        QVERIFY(grid->horizontalScrollBar()->isVisible());
        grid->setCurrentCell(4, 0);
        QVERIFY(inView(4, 0));
        // The view moves by whole columns: dropping column 0 is enough to show column 4
        // completely.
        QCOMPARE(grid->leftColumn(), 1);
        // Scrolls back to column 0, on which the pixel positions below depend. Row 1 is sampled
        // because the current cell in row 0 is highlighted.
        grid->setCurrentCell(0, 0);
        const QImage painted = grid->viewport()->grab().toImage();
        const QColor silver(192, 192, 192);
        QCOMPARE(painted.pixelColor(108, 100), QColor(Qt::white));
        for (int x = 109; x < 114; ++x)
            QCOMPARE(painted.pixelColor(x, 100), silver);
        QCOMPARE(painted.pixelColor(114, 100), QColor(Qt::white));
        QCOMPARE(painted.pixelColor(150, 61), silver);
        QCOMPARE(painted.pixelColor(150, 65), silver);
        QCOMPARE(painted.pixelColor(150, 66), QColor(Qt::white));
        // Wider than 5 is not accepted: after asking for 9 the width still reads 5.
        grid->setGridLineWidth(9);
        QCOMPARE(grid->gridLineWidth(), 5);
    }

    void paintedCell_data() {
        QTest::addColumn<bool>("blackAndWhite");
        QTest::newRow("colour icon through its mask") << false;
        QTest::newRow("black-and-white icon from AND and XOR") << true;
    }
    void paintedCell() {
        QFETCH(bool, blackAndWhite);
        // Teal differs from every colour in both icons, so a background showing through can't be
        // mistaken for icon pixels. Its inverse is 255 - 0, 255 - 128, 255 - 128, the 255, 127,
        // 127 expected in the inverting quadrant.
        const QColor teal(0, 128, 128);
        grid->setBackgroundColour(teal);
        grid->setFontColour(Qt::black);
        qint32 placed = 0;
        placeIcon(*grid, placed, "WWWWWWWWWWWWWWWWWWWWWWWW Icon 0",
                  blackAndWhite ? monoIcon() : checkerIcon());
        // placeIcon made 0,0 the current cell. Moving on keeps the selection colour out of the
        // cell that is measured.
        grid->setCurrentCell(1, 1);
        const QImage painted = grid->viewport()->grab().toImage();

        // Caption from 2,2, cut off at the cell's right edge.
        const QRect ink = inkBounds(painted, QRect(0, 0, 109, 24), teal);
        QVERIFY(ink.isValid());
        // The caption starts at 2, but a glyph may leave a little space before its first ink; the
        // ranges here and for the top allow for it.
        QVERIFY2(ink.left() >= 2 && ink.left() <= 3, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 2 && ink.top() <= 5, qPrintable(QString::number(ink.top())));
        QCOMPARE(ink.right(), 108);
        // The long caption must not run on into the cell to its right.
        QVERIFY(!inkBounds(painted, QRect(109, 0, 109, 61), teal).isValid());

        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                QColor expected;
                if (!blackAndWhite)
                    expected = (x + y) % 2 == 0 ? QColor(Qt::red) : teal;
                else if (y < 16)
                    expected = x < 16 ? QColor(Qt::black) : QColor(Qt::white);
                else
                    expected = x < 16 ? teal : QColor(255, 127, 127);
                // The icon is drawn unscaled with its corner at 56,24, so it covers x 56 to 87 and
                // y 24 to 55.
                QCOMPARE(painted.pixelColor(56 + x, 24 + y), expected);
            }
        }
        // Nothing around the icon.
        QCOMPARE(painted.pixelColor(55, 40), teal);
        QCOMPARE(painted.pixelColor(88, 40), teal);
        // The current cell in the selection colour.
        QCOMPARE(painted.pixelColor(109 + 50, 61 + 50),
                 grid->palette().color(QPalette::Active, QPalette::Highlight));
    }

    void cellsOwnTheirObjects() {
        int destroyed = 0;
        grid->setObject(0, 0, std::make_unique<Probe>(&destroyed));
        grid->setObject(1, 7, std::make_unique<Probe>(&destroyed));
        QVERIFY(grid->object<Probe>(0, 0));
        // Asking for another type than the stored one gives null, not a wrongly typed pointer.
        QVERIFY(!grid->object<zendrilo::IconObject>(0, 0));
        // The count follows each way an object can go: replaced here (1), lost with row 7 when 7
        // rows remain (2), refused at once for a cell outside the grid (3), and the last one with
        // the grid itself (4).
        grid->setObject(0, 0, std::make_unique<Probe>(&destroyed));
        QCOMPARE(destroyed, 1);
        grid->setRowCount(7);
        QCOMPARE(destroyed, 2);
        grid->setObject(0, 99, std::make_unique<Probe>(&destroyed));
        QCOMPARE(destroyed, 3);
        delete grid;
        // Keeps cleanup() from deleting the grid twice.
        grid = nullptr;
        QCOMPARE(destroyed, 4);
    }

    // At the program's end the cells are left to the system: none is
    // destroyed, the grid reads as empty, and it still works.
    void cellsLeftToTheEnd() {
        int destroyed = 0;
        grid->setText(2, 3, QStringLiteral("bleibt"));
        grid->setObject(2, 3, std::make_unique<Probe>(&destroyed));
        grid->leaveCellsToTheEnd();
        QVERIFY(!grid->hasObject(2, 3));
        QVERIFY(grid->text(2, 3).isEmpty());
        grid->setText(2, 3, QStringLiteral("neu"));
        QCOMPARE(grid->text(2, 3), QStringLiteral("neu"));
        // Even the grid's own destructor must not reach the Probe that was given up, so the count
        // stays 0.
        delete grid;
        grid = nullptr;
        QCOMPARE(destroyed, 0);
    }

    void hugeGridCostsNothingUntilFilled() {
        // At 61 pixels a row this is 61 billion pixels, far beyond the range of int. Cell
        // positions have to be worked out relative to the visible part, and storage has to follow
        // the filled cells rather than the row count.
        grid->setRowCount(1'000'000'000);
        grid->setCurrentCell(4, 999'999'999);
        QCOMPARE(grid->currentRow(), 999'999'999);
        QVERIFY(inView(4, 999'999'999));
        grid->setText(4, 999'999'999, "last");
        const QImage painted = grid->viewport()->grab().toImage();
        QVERIFY(!painted.isNull());
        QCOMPARE(grid->text(4, 999'999'999), QString("last"));
    }

    void wholeRowMode() {
        grid->setRowSelect(true);
        grid->setCurrentCell(2, 3);
        const QImage painted = grid->viewport()->grab().toImage();
        const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
        // Column 2 is current, yet all five cells of row 3 are sampled in the selection colour.
        // The row above must stay white.
        for (int column = 0; column < 5; ++column)
            QCOMPARE(painted.pixelColor(column * 109 + 50, 3 * 61 + 50), highlight);
        QCOMPARE(painted.pixelColor(50, 2 * 61 + 50), QColor(Qt::white));
    }
};

// Supplies the QApplication that widgets need. The .moc include has to follow because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(IconGridTest)
#include "tst_icongrid.moc"
