/*
 * Tests the system information window from its row texts up to the pixels on screen. A double
 * answers the system queries with a copy of the fixture's values, taken anew at each query, so a
 * test changes a member of values and then looks at what the text functions, the refresh object or
 * the open window make of it. The values are reset before every test run, while the set of program
 * windows is made once and shared by the runs of openedAndClosed. One test takes the double away
 * to compare the real queries with the kernel's own figures, and puts it back when it ends.
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/imagebutton.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminforows.h"
#include "dialogs/systeminfowindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/systeminfo.h"
#include "resources/artwork.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStaticText>
#include <QSysInfo>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <sys/sysinfo.h>

using namespace zendrilo;

namespace {

// A machine past every 32-bit limit: 16 GiB, 2^32 bytes free, 5e9 ms up.
SystemValues bigMachine() {
    SystemValues values;
    // In order: memory in all, memory free, swap in all, swap free. Both 2^34 and 2^32 become 0
    // when cut to 32 bits, and 2^31 turns negative in a signed int, so a narrow variable on the
    // way to the text shows up at once. The last 0 must read "0 Bytes", not an empty cell.
    values.memory = {17179869184ull, 4294967296ull, 2147483648ull, 0};
    values.windowsDirectory = QStringLiteral("/");
    values.systemDirectory = QStringLiteral("/usr/lib/x86_64-linux-gnu");
    values.processor = {12, PROCESSOR_INTEL_PENTIUM};
    // A UTC time reads the same wherever the test runs.
    values.localDateTime = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58), Qt::UTC);
    // Cut to 32 bits this would read 705032704.
    values.tickCount = 5000000000ull;
    values.screenSize = QSize(1920, 1080);
    // 32 bits in one plane count as 24 bits of colour, hence the 16777216 that the rows expect.
    values.screenColours = {32, 1};
    values.userName = QStringLiteral("anna");
    values.computerName = QStringLiteral("rechner-7");
    values.version = {6, 1, VER_PLATFORM_LINUX};
    return values;
}

// Passed explicitly wherever a function takes a locale, so those expected texts do not hang on the
// locale of the process.
const QLocale german(QLocale::German, QLocale::Germany);

// Counts the paints a widget receives and gathers the area they cover.
class PaintRecorder : public QObject {
public:
    // Nothing has to remove the filter again: Qt drops a filter object once it is destroyed,
    // whichever of the two goes first.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    // The union of the regions since the last clear, in the coordinates of the watched widget.
    QRegion painted;
    void clear() {
        paints = 0;
        painted = QRegion();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The event type is what makes the cast below valid.
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on. With true the widget would not draw at all, and the tests
        // would watch a blank grid.
        return false;
    }
};

// Takes a copy of the column, so a later refresh of the grid leaves the list as it was. The grid's
// text function wants the column first, then the row.
QStringList column(const CellGrid* grid, int col) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->text(col, row);
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests, once per data row where a slot of the same name ending
// in _data exists. The init slot runs before each of those rows too, so a change to values does
// not reach the next row.
class SystemInfoTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        // An unexpected error box fails the running test instead of waiting for a click. QFAIL
        // returns only from this lambda, so the code that raised the box carries on afterwards.
        setErrorBoxDouble([](const QString& text) { QFAIL(qPrintable(text)); });
        // The lambda reads the member when it is called, not now, which is why the tests can
        // change values while a window is open.
        setSystemInfoDouble([this] { return values; });
    }
    void init() { values = bigMachine(); }
    void cleanupTestCase() {
        // The windows go while the double still answers; the empty function after that hands the
        // queries back to the real system.
        windowSet.reset();
        setSystemInfoDouble({});
    }

    void rows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        // Label and value alternate, so row n sits at 2n and 2n + 1 and the list must hold two
        // texts for each row. Tests further down use fixed rows counted from here: 1 is free
        // memory, 7 the processor, 10 the date, 13 the user, 14 the computer and 15 the system.
        const QStringList expected = {
            "phys. Speicher",
            "17179869184 Bytes",
            "phys. Speicher frei",
            "4294967296 Bytes",
            "Auslagerungsspeicher",
            "2147483648 Bytes",
            "Auslagerungsspeicher frei",
            "0 Bytes",
            "Windowsverzeichnis",
            "/",
            "Systemverzeichnis",
            "/usr/lib/x86_64-linux-gnu",
            "Prozessor(en)",
            "12",
            "Prozessor",
            "Intel Pentium",
            "Zeit",
            "23:59:58",
            "Zeit seit Systemstart",
            "5000000000 ms",
            "Datum",
            "31.12.26",
            "Grafikauflösung",
            "1920x1080",
            "Farben",
            "16777216",
            "Username",
            "anna",
            "Computername",
            "rechner-7",
            "Betriebssystem",
            "Linux 6.1",
        };
        // Row 12, for example, takes texts 24 and 25, "Farben" and "16777216".
        for (int row = 0; row < systemInfoRowCount; ++row)
            QTest::addRow("%d %s", row, qPrintable(expected[2 * row]))
                << row << expected[2 * row] << expected[2 * row + 1];
    }
    void rows() {
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, value);
        const QList<SystemInfoRow> rows = systemInfoRows(german);
        // Comes before the indexing: a failed comparison leaves the function, so a short list is
        // reported instead of read past its end.
        QCOMPARE(rows.size(), systemInfoRowCount);
        QCOMPARE(rows[row].label, label);
        QCOMPARE(rows[row].value, value);
    }

    void unknownNames_data() {
        QTest::addColumn<quint32>("processorType");
        QTest::addColumn<quint32>("platformId");
        QTest::addColumn<QString>("processor");
        QTest::addColumn<QString>("system");
        QTest::newRow("386, Windows 95") << 386u << 1u << "Intel 386"
                                         << "Windows 95 6.1";
        QTest::newRow("Alpha, Win32s") << 21064u << 0u << "ALPHA 21064"
                                       << "Win32s unter Windows 3.x 6.1";
        QTest::newRow("MIPS, NT") << 4000u << 2u << "MIPS R4000"
                                  << "Windows NT 6.1";
        // An unknown type gives an empty text. An unknown system keeps the blank that would follow
        // its name, so the version stands as " 6.1".
        QTest::newRow("no type, id 3") << 0u << 3u << ""
                                       << " 6.1";
        // The id is -1 if taken as signed and far outside a small table if used as an index; it
        // has to count as unknown like 3 does.
        QTest::newRow("x86-64 type, huge id") << 8664u << 0xffffffffu << ""
                                              << " 6.1";
    }
    void unknownNames() {
        QFETCH(quint32, processorType);
        QFETCH(quint32, platformId);
        QFETCH(QString, processor);
        QFETCH(QString, system);
        values.processor.processorType = processorType;
        values.version.platformId = platformId;
        const QList<SystemInfoRow> rows = systemInfoRows(german);
        QCOMPARE(rows[7].value, processor);
        QCOMPARE(rows[15].value, system);
    }

    void colours_data() {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("planes");
        QTest::addColumn<qint32>("count");
        QTest::newRow("1 bit") << 1 << 1 << 2;
        QTest::newRow("4 bits") << 4 << 1 << 16;
        QTest::newRow("8 bits") << 8 << 1 << 256;
        QTest::newRow("16 bits") << 16 << 1 << 65536;
        QTest::newRow("24 bits") << 24 << 1 << 16777216;
        // Depth stops counting at 24 bits: the result is 2^24, not 2^32.
        QTest::newRow("32 bits counts as 24") << 32 << 1 << 16777216;
        // Planes multiply the colours and do not add to the depth: 2^1 times 4 is 8, where 2^4
        // would be 16.
        QTest::newRow("4 planes of 1 bit") << 1 << 4 << 8;
        // 2^0 times no planes is 0.
        QTest::newRow("no screen") << 0 << 0 << 0;
        // 2^24 times 128 is 2^31, one more than a qint32 holds, and comes out as the smallest
        // qint32. It is written as a difference because 2147483648 itself does not fit an int.
        QTest::newRow("past 31 bits wraps signed") << 24 << 128 << qint32(-2147483647 - 1);
    }
    void colours() {
        QFETCH(int, bits);
        QFETCH(int, planes);
        QFETCH(qint32, count);
        QCOMPARE(colourCount(bits, planes), count);
    }

    // The long time format names no zone, whichever zone the time is in. The
    // expected texts follow Qt's locale data (CLDR) for German and US English.
    void timeRowNamesNoZone_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QDate day(2026, 7, 1);
        // Single digits throughout show the padding: German writes the hour as 09, US English as
        // 9.
        const QTime time(9, 5, 7);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("UTC") << QDateTime(day, time, Qt::UTC) << german << "09:05:07";
        // Five and a half hours east of UTC, given in seconds. The text shows the local time
        // unchanged.
        QTest::newRow("offset") << QDateTime(day, time, QTimeZone(5 * 3600 + 1800)) << german
                                << "09:05:07";
        QTest::newRow("12-hour") << QDateTime(day, time, QTimeZone(-4 * 3600)) << us
                                 << "9:05:07 AM";
    }
    void timeRowNamesNoZone() {
        QFETCH(QDateTime, now);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QCOMPARE(timeRowText(locale, now), text);
    }

    // The clock text is kept within a second; a new second or other
    // formats make a new one.
    void refreshClock() {
        // One object serves all the calls, since it is what keeps the text from one call to the
        // next.
        SystemInfoRefresh refresh;
        QCOMPARE(refresh.clock(german), QString("23:59:58"));
        // From 58.000 to 58.999 seconds the text stays; the single millisecond added next reaches
        // 59.000 and must change it.
        values.localDateTime = values.localDateTime.addMSecs(999);
        QCOMPARE(refresh.clock(german), QString("23:59:58"));
        values.localDateTime = values.localDateTime.addMSecs(1);
        QCOMPARE(refresh.clock(german), QString("23:59:59"));
        // The moment is the same as in the line before, so a text kept without regard to the
        // locale would come back in the German form here.
        QCOMPARE(refresh.clock(QLocale(QLocale::English, QLocale::UnitedStates)),
                 QString("11:59:59 PM"));
        QCOMPARE(refresh.uptime(), QString("5000000000 ms"));
    }

    // Nothing ticks while the window is hidden; showing fills every row at
    // once, with the clock and the uptime of that moment, and starts the
    // refresh, which hiding stops again.
    void refreshRunsOnlyWhileShown() {
        // Declared before the window so that it is destroyed after it. The other way round the
        // parent would delete a child that lives on the stack.
        QWidget main;
        TForm3 window(&main);
        QVERIFY(!window.Timer1->isActive());
        // Three times the timer's interval, enough for a running timer to have filled the cells.
        QTest::qWait(30);
        for (int row = 0; row < systemInfoRowCount; ++row)
            QVERIFY2(window.StringGrid1->text(1, row).isEmpty(), qPrintable(QString::number(row)));

        values.tickCount = 7;
        values.localDateTime = values.localDateTime.addSecs(1);
        window.openWindow();
        // Read right after openWindow, without returning to the event loop, so the text cannot
        // come from a tick.
        QCOMPARE(window.StringGrid1->text(1, uptimeRow), QString("7 ms"));
        QCOMPARE(window.StringGrid1->text(1, clockRow), QString("23:59:59"));
        QVERIFY(window.Timer1->isActive());
        QCOMPARE(window.Timer1->interval(), 10);
        values.tickCount = 17;
        // This one needs the event loop, which the macro runs while it waits for a tick.
        QTRY_COMPARE(window.StringGrid1->text(1, uptimeRow), QString("17 ms"));

        window.closeWindow();
        QVERIFY(!window.Timer1->isActive());
        values.tickCount = 27;
        values.localDateTime = values.localDateTime.addSecs(5);
        // Again three intervals: the 27 set above must not arrive in a closed window.
        QTest::qWait(30);
        QCOMPARE(window.StringGrid1->text(1, uptimeRow), QString("17 ms"));

        // A second showing is as current as the first, before any tick.
        window.openWindow();
        QCOMPARE(window.StringGrid1->text(1, uptimeRow), QString("27 ms"));
        // 23:59:59 and the five seconds added while the window was hidden.
        QCOMPARE(window.StringGrid1->text(1, clockRow), QString("00:00:04"));
        QVERIFY(window.Timer1->isActive());
        window.closeWindow();
    }

    // Every showing refills every row; between showings only the clock and
    // the uptime move, so the date stays across midnight until the next one.
    void showingRefillsTicksMoveTwoRows() {
        QWidget main;
        TForm3 window(&main);
        window.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CellGrid* grid = window.StringGrid1;
        QCOMPARE(grid->text(0, 0), QString("phys. Speicher"));
        QCOMPARE(grid->text(1, 13), QString("anna"));
        // The texts as the showing wrote them, compared later with what the ticks have left.
        const QStringList firstValues = column(grid, 1);

        // Free memory and user name change here too, but must not show before the window is opened
        // again.
        values.memory.availPhys = 123;
        values.userName = QStringLiteral("bert");
        // 23:59:58 on 31 December becomes 00:00:01 on 1 January, so the date changes along with
        // the clock.
        values.localDateTime = values.localDateTime.addSecs(3); // past midnight
        values.tickCount += 3000;
        QTRY_COMPARE(grid->text(1, uptimeRow), QString("5000003000 ms"));
        QStringList ticked = column(grid, 1);
        QCOMPARE(firstValues[clockRow], QString("23:59:58"));
        // Compared without waiting: the tick that wrote the new uptime must have brought the clock
        // with it.
        QCOMPARE(ticked[clockRow], QString("00:00:01"));
        // With the two moving rows set back, the columns must be equal, which catches a change in
        // any other row.
        ticked[clockRow] = firstValues[clockRow];
        ticked[uptimeRow] = firstValues[uptimeRow];
        QCOMPARE(ticked, firstValues);

        window.closeWindow();
        window.openWindow();
        QCOMPARE(grid->text(1, 1), QString("123 Bytes"));
        QCOMPARE(grid->text(1, 13), QString("bert"));
        QCOMPARE(grid->text(1, 10), QString("01.01.27"));
        window.closeWindow();
    }

    // The refresh keeps writing; only a changed text costs a paint, and
    // that paint covers the changed part of the cell alone.
    void paintsOnlyWhatChanged() {
        QWidget main;
        TForm3 window(&main);
        // Watches the viewport, where the cells are drawn, and is in place before the window opens
        // so that the first frame is counted.
        PaintRecorder recorder(window.StringGrid1->viewport());
        window.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first frame and the focus that activation brings both paint.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(recorder.paints > 0);
        // Leaves late paints from the opening time to arrive before the count starts from nothing.
        QTest::qWait(50);
        recorder.clear();
        QTest::qWait(100); // about ten ticks writing the same two texts
        QCOMPARE(recorder.paints, 0);
        // 5000000000 becomes 5000000001 while the clock stays, so the whole painted area has to
        // lie in the uptime cell.
        values.tickCount += 1;
        QTRY_VERIFY(recorder.paints > 0);
        const QRect uptimeCell = window.StringGrid1->cellRect(1, uptimeRow);
        QVERIFY2(uptimeCell.contains(recorder.painted.boundingRect()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(recorder.painted.boundingRect().x())
                                .arg(recorder.painted.boundingRect().y())
                                .arg(recorder.painted.boundingRect().width())
                                .arg(recorder.painted.boundingRect().height())));
        // Only the last digit changed: the nine before it stay as they are.
        QVERIFY2(recorder.painted.boundingRect().left() > uptimeCell.left() + 40,
                 qPrintable(QString::number(recorder.painted.boundingRect().left())));
        window.closeWindow();
    }

    void looks() {
        QWidget main;
        TForm3 window(&main);
        window.openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.size(), QSize(336, 233));
        // The teal footer under the grid, the OK button over it.
        QCOMPARE(shot.pixel(10, 225), tealRgb);
        QCOMPARE(window.ImageButton1->geometry(), QRect(253, 205, 73, 21));
        // The point lies inside the button's rectangle; if the button were not drawn, the teal
        // footer would show there.
        QVERIFY(shot.pixel(290, 215) != tealRgb);
        // Row 1 of column 0 carries its label in dark letters on white.
        const QRect cell = window.StringGrid1->cellRect(0, 1).translated(
            window.StringGrid1->viewport()->mapTo(&window, QPoint(0, 0)));
        // Grey runs from 0 for black to 255 for white, so values under 100 belong to letters. More
        // than 30 such pixels tell a drawn label from an empty cell.
        int dark = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        QVERIFY2(dark > 30, qPrintable(QString::number(dark)));
        window.closeWindow();
    }

    // The ticking values are drawn from glyphs looked up once instead of a
    // fresh layout, and a change repaints only the glyphs from the first
    // changed one on. What the window then shows must be, pixel for pixel,
    // the new text laid out afresh on a clean cell.
    void tickingTextsLookLaidOut_data() {
        // The fonts are registered before the list below names them.
        registerWindowFonts();
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        const QList<std::pair<const char*, QFont>> fonts = {
            {"window font", classicFont(QStringLiteral("MS Sans Serif"))},
            {"sans", QFont(QStringLiteral("DejaVu Sans"), 9)},
            {"serif", QFont(QStringLiteral("DejaVu Serif"), 11)},
        };
        // Each pair names a different place where old and new text part. In the first one the
        // texts agree up to "500000", so the glyphs from the seventh on have to be redrawn.
        const QList<std::pair<QString, QString>> changes = {
            {"5000002990 ms", "5000003000 ms"}, // the last digits
            {"23:59:59", "00:00:00"},           // every glyph
            {"9 ms", "10 ms"},                  // longer
            {"10 ms", "9 ms"},                  // shorter: the old tail goes
            {"1111", "1117"},                   // the last glyph alone
            {"Intel Pentium", "0 ms"},          // from a laid-out text
            {"0 ms", "Intel Pentium 12"},       // to one
        };
        for (const auto& [name, font] : fonts)
            for (const auto& [before, text] : changes)
                QTest::addRow("%s, %s to %s", name, qPrintable(before), qPrintable(text))
                    << font << before << text;
    }
    void tickingTextsLookLaidOut() {
        QFETCH(QFont, font);
        QFETCH(QString, before);
        QFETCH(QString, text);
        CellGrid grid;
        grid.setFont(font);
        grid.setColumnCount(1);
        grid.setRowCount(2);
        grid.setDefaultColumnWidth(157);
        grid.setDefaultRowHeight(18);
        grid.resize(200, 100);
        grid.setText(0, 1, before);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Starts counting only after the first frame, so the paint awaited below is the one caused
        // by the new text.
        PaintRecorder recorder(grid.viewport());
        grid.setText(0, 1, text);
        QTRY_VERIFY(recorder.paints > 0);
        // What the window holds now, not a fresh rendering of it.
        const QRect cell = grid.cellRect(0, 1);
        // The cell's position counts from the viewport, but the window grabbed is the grid's, so
        // the viewport's own offset is added. The image is brought to the same format as the one
        // it is compared with, since images of different formats are unequal in Qt.
        const QImage shown =
            grid.screen()
                ->grabWindow(grid.winId(), cell.x() + grid.viewport()->x(),
                             cell.y() + grid.viewport()->y(), cell.width(), cell.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);

        QImage laidOut(cell.size(), QImage::Format_RGB32);
        laidOut.fill(grid.backgroundColour());
        QPainter painter(&laidOut);
        painter.setFont(font);
        painter.setPen(grid.fontColour());
        QStaticText layout(text);
        // Otherwise Qt would guess from the text itself whether it is rich text.
        layout.setTextFormat(Qt::PlainText);
        // The inset of two pixels is part of what is tested: the grid must place its text there
        // too.
        painter.drawStaticText(QPoint(2, 2), layout);
        painter.end();
        QCOMPARE(shown, laidOut);
    }

    void openedAndClosed_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("closeBox");
        // Three ways in and two ways out give six runs.
        for (const char* from : {"menu", "About", "Options"}) {
            QTest::addRow("%s, OK", from) << from << false;
            QTest::addRow("%s, close box", from) << from << true;
        }
    }
    void openedAndClosed() {
        QFETCH(QString, from);
        QFETCH(bool, closeBox);
        // Made by the first run and used by the later ones, so each run must leave the windows
        // closed and the main window usable.
        if (!windowSet)
            windowSet = std::make_unique<WindowSet>();
        const WindowSet& set = *windowSet;
        // Stays null when the window is opened from the menu, where no secondary window has to
        // step aside.
        SecondaryWindow* caller = nullptr;
        if (from == "menu") {
            auto* action = set.Form1->findChild<QAction*>("Systeminfo1");
            QVERIFY(action);
            action->trigger();
        } else if (from == "Options") {
            caller = set.Form5;
            set.Form5->openWindow();
            // Whatever page was current before, this one is in front when the button is clicked.
            set.Form5->PageControl1->setCurrentWidget(set.Form5->TabSheet1);
            QTest::mouseClick(set.Form5->ImageButton2, Qt::LeftButton);
        } else {
            caller = set.Info;
            set.Info->openWindow();
            QTest::mouseClick(set.Info->ImageButton1, Qt::LeftButton);
        }
        if (caller)
            QVERIFY(caller->isHidden());
        QVERIFY(set.Form3->isVisible());
        // While the window is open the main window takes no input, as under a modal dialog.
        QVERIFY(SecondaryWindow::mainWindowBlocked(set.Form1));
        QCOMPARE(set.Form3->StringGrid1->text(1, 14), QString("rechner-7"));

        // The close box hides the window too, but close() answers false because the close event
        // itself is refused.
        if (closeBox)
            QVERIFY(!set.Form3->close());
        else
            QTest::mouseClick(set.Form3->ImageButton1, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(set.Form3->isHidden());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(set.Form1));
        // The window it was opened from does not come back.
        if (caller)
            QVERIFY(caller->isHidden());
    }

    // The real system, checked against a second source for each value.
    void linuxValues() {
        setSystemInfoDouble({});
        // The guard puts the double back even when a failed comparison leaves the test early;
        // later tests would otherwise see the real machine.
        const auto restore =
            qScopeGuard([this] { setSystemInfoDouble([this] { return values; }); });

        // The word struct is needed, as the function called next has the same name.
        struct sysinfo kernel {};
        QCOMPARE(sysinfo(&kernel), 0);
        const MemoryStatus memory = memoryStatus();
        // The kernel counts in units of mem_unit bytes: 4194304 units of 4096 bytes are 16 GiB.
        // The cast comes before the product so that it is formed in 64 bits.
        QCOMPARE(memory.totalPhys, quint64(kernel.totalram) * kernel.mem_unit);
        QCOMPARE(memory.totalPageFile, quint64(kernel.totalswap) * kernel.mem_unit);
        // Free memory moves between two readings, so only its limits can be checked. Free swap
        // below may be 0, as on a machine without swap.
        QVERIFY(memory.availPhys > 0 && memory.availPhys <= memory.totalPhys);
        QVERIFY(memory.availPageFile <= memory.totalPageFile);

        QFile uptime("/proc/uptime");
        QVERIFY(uptime.open(QIODevice::ReadOnly));
        // The first field is the time since the start in seconds with a fraction: "5000.25" stands
        // for 5000250 ms.
        const double seconds = uptime.readAll().split(' ').value(0).toDouble();
        // Two seconds of play cover the time between the two readings.
        QVERIFY(qAbs(double(tickCount()) - seconds * 1000) < 2000);

        QVERIFY(QFileInfo::exists(systemDirectory() + "/libc.so.6"));
        QCOMPARE(windowsDirectory(), QString("/"));

        const VersionInfo version = versionInfo();
        QCOMPARE(version.platformId, quint32(VER_PLATFORM_LINUX));
        // The dot after the minor number matters: without it 6.1 would also match a kernel 6.12.
        QVERIFY2(QSysInfo::kernelVersion().startsWith(
                     QString("%1.%2.").arg(version.majorVersion).arg(version.minorVersion)),
                 qPrintable(QSysInfo::kernelVersion()));

        const QString arch = QSysInfo::currentCpuArchitecture();
        const bool x86 = arch == "x86_64" || arch == "i386";
        QCOMPARE(processorInfo().processorType, x86 ? 586u : 0u);
        QVERIFY(processorInfo().numberOfProcessors >= 1);

        QCOMPARE(computerName(), QSysInfo::machineHostName());
        // The test's home folder is made by the user the test runs as.
        QCOMPARE(userName(), QFileInfo(QDir::homePath()).owner());
        QCOMPARE(screenColours().planes, 1);
    }

private:
    // What the double hands out. Changing a member changes what the program sees at its next
    // query.
    SystemValues values = bigMachine();
};

// A main function of its own, because the environment has to be set before the application object
// exists and reads the locale from it.
int main(int argc, char** argv) {
    // German regional formats, as the program's users have them.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    // Made after the application and so destroyed before it, together with any windows it still
    // holds.
    SystemInfoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systeminfo.moc"
