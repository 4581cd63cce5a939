// The windows as assistive tools see them: first the accessible interfaces
// in this process, then the real program read back over a private
// accessibility bus.

#include "app/mainwindow.h"
#include "app/sidebuttons.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/imagebutton.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/systeminforows.h"
#include "dialogs/systeminfowindow.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/filedialog.h"
#include "platform/desktop/shellopen.h"

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>
#include <sys/prctl.h>

using namespace zendrilo;

namespace {

const QString press = QAccessibleActionInterface::pressAction();

// The interface belongs to Qt's own cache and is made on the first query for an object, so the
// tests hold plain pointers and delete none of them. A null object gives a null interface.
QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// Every name below an interface, the way a tool walks the tree.
void collectNames(QAccessibleInterface* node, QStringList& names) {
    // Names are taken depth first, each parent before its children. A table is left out together
    // with its cells, so a text met only in a grid never counts as heard. Empty names go into the
    // list as well.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || child->role() == QAccessible::Table)
            continue;
        names.append(child->text(QAccessible::Name));
        collectNames(child, names);
    }
}

// A program file with two icons, captioned "werkzeug.exe Icon 0" and 1.
QByteArray twoIcons() {
    // The resource ids start at 1, while the captions the tests expect count from 0: the icon
    // added as 1 becomes "werkzeug.exe Icon 0", the one added as 2 "werkzeug.exe Icon 1".
    fixtures::PeBuilder pe;
    pe.addIcon(fixtures::numbered(1), {fixtures::dib(32, 32, 4)});
    pe.addIcon(fixtures::numbered(2), {fixtures::dib(32, 32, 24)});
    return pe.build();
}

// Runs after everything queued so far, the press of a tool included.
void drainQueue() {
    bool reached = false;
    // Qt delivers events posted to one thread in the order they were posted, at equal priority.
    // Once this marker has run, a press queued before it has been delivered too. The test can then
    // say that nothing happened without waiting out a fixed time.
    QMetaObject::invokeMethod(
        qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&reached] { return reached; }, 5000));
}

} // namespace

// The first part queries the interfaces of one WindowSet that its tests share. initTestCase builds
// it after setting the doubles, init empties what the doubles recorded, and cleanup closes the
// secondary windows again. State in the main window, such as icons in its grid, carries over from
// test to test, so a test must measure it or put it back. overTheBus leaves that set alone: it
// starts the built program on a display and bus of its own and questions it through a Python
// probe.
class AccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowSet> windowSet;
    TForm1* main = nullptr;
    QStringList dialogs;
    QStringList errors;
    QTemporaryDir files;

private slots:
    void initTestCase() {
        // A recorded error box does not wait for a user, and cleanup turns a recorded text into a
        // failure of the test that raised it.
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        setShellOpenDouble([](const ShellCall&) {});
        // The title shows which dialog a press reached. The double returns false at once, so the
        // command ends without waiting for input.
        setFileDialogDouble([this](FileDialog& dialog) {
            dialogs.append(dialog.Title);
            return false;
        });
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void cleanupTestCase() {
        // The windows are destroyed while the file dialog double is still in place. It is taken
        // out afterwards because it captures this object.
        windowSet.reset();
        setFileDialogDouble({});
    }
    // Qt Test calls this before each data row as well as before each plain test, so the recorded
    // titles and errors belong to one row.
    void init() {
        dialogs.clear();
        errors.clear();
    }
    void cleanup() {
        // The main window comes first in creationOrder and is no SecondaryWindow, so mid(1) has to
        // skip it for the cast to hold. closeWindow is also called on windows that the test did
        // not open.
        for (QWidget* window : windowSet->creationOrder.mid(1))
            static_cast<SecondaryWindow*>(window)->closeWindow();
        QVERIFY(errors.isEmpty());
    }

    void sideButtonsArePushButtons() {
        // A fixed count, so that a button added to or dropped from the table shows up here; the
        // loop below would follow the table without noticing.
        QCOMPARE(sideButtonFaces().size(), 11);
        for (const SideButtonFace& side : sideButtonFaces()) {
            auto* button = main->findChild<TImageButton*>(QLatin1String(side.name));
            QVERIFY(button);
            QAccessibleInterface* node = accessible(button);
            QVERIFY(node);
            QCOMPARE(node->role(), QAccessible::Button);
            QCOMPARE(node->text(QAccessible::Name), side.face.caption);
            QVERIFY(!button->toolTip().isEmpty());
            QCOMPARE(node->text(QAccessible::Description), button->toolTip());
            QVERIFY(node->actionInterface());
            // The whole list is compared: a button that offered a focus action beside the press
            // would fail.
            QCOMPARE(node->actionInterface()->actionNames(), QStringList{press});
            // Reachable from the window, as a tool walks down to it.
            QVERIFY(accessible(main->centralWidget())->indexOfChild(node) >= 0);
        }
    }

    // Each window by its caption and kind, its buttons, and texts painted into
    // pictures that must be heard.
    void windowsAndTheirButtons_data() {
        // An index into WindowSet::creationOrder, 0 being the main window. The rows here,
        // namesFromTheirLines and focusLandsOnANamedControl rely on the same order, so a window
        // created at another place shifts them all.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("buttons"); // in any order
        QTest::addColumn<QStringList>("painted");
        QTest::newRow("main") << 0 << "Quorvant - Zendrilo"
                              << QStringList{"Extrahieren",    "Farbeinstellungen",
                                             "Trennlinien",    "Speichern",
                                             "Neuer Dat.-Typ", "Info",
                                             "Hilfe",          "Support",
                                             "Webseite",       "E-mail",
                                             "Beenden"}
                              << QStringList{"Konfigurationen", "Internet", "Beenden"};
        // Repeated captions count. The lists are compared whole after sorting, so this window must
        // have exactly two buttons named "OK", and the options window below exactly four.
        QTest::newRow("about") << 1 << "Info" << QStringList{"OK", "Systeminfo...", "OK"}
                               << QStringList{"Quorvant", "Zendrilo", "Version 2.0"};
        QTest::newRow("system info") << 2 << "Systeminfo" << QStringList{"OK"} << QStringList{};
        QTest::newRow("file type") << 3 << "Datei-Typ hinzufügen" << QStringList{"Hinzufügen", "OK"}
                                   << QStringList{"Bezeichnung", "Dateiendung"};
        QTest::newRow("options") << 4 << "Optionen" << QStringList{"Systeminfo...",
                                                                   "Datei-Typ hinzufügen",
                                                                   "OK",
                                                                   "OK",
                                                                   "OK",
                                                                   "Suchen",
                                                                   "Hilfe",
                                                                   "OK"}
                                 << QStringList{"Systeminfo", "Datei-Typ hinzufügen",
                                                "Internet",   "Taskleiste",
                                                "Updates",    "Hilfe"};
        QTest::newRow("line width") << 5 << "Eingabe" << QStringList{"OK"} << QStringList{};
    }
    void windowsAndTheirButtons() {
        QFETCH(int, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, painted);
        QWidget* shown = windowSet->creationOrder.at(window);
        // The test does not open the window first: caption, role and names have to be right on the
        // window as it was built.
        QCOMPARE(accessible(shown)->text(QAccessible::Name), caption);
        QCOMPARE(accessible(shown)->role(),
                 window == 0 ? QAccessible::Window : QAccessible::Dialog);
        QStringList names;
        for (TImageButton* button : shown->findChildren<TImageButton*>()) {
            QAccessibleInterface* node = accessible(button);
            QCOMPARE(node->role(), QAccessible::Button);
            names.append(node->text(QAccessible::Name));
        }
        // findChildren gives the buttons in the order of the object tree, which says nothing about
        // their place on screen. Both lists are sorted, so only the names and how often each
        // occurs matter.
        names.sort();
        buttons.sort();
        QCOMPARE(names, buttons);
        QStringList heard;
        collectNames(accessible(shown), heard);
        // Each painted text must turn up as the complete name of some interface; being part of a
        // longer name is not enough. A row with an empty list checks nothing here.
        for (const QString& words : painted)
            QVERIFY2(heard.contains(words), qPrintable(words));
    }

    // The edits are named by the texts above them; the "OK"s that end a
    // line of the options page by that line.
    void namesFromTheirLines() {
        const auto edit = [&](int window, const char* name) {
            return accessible(windowSet->creationOrder.at(window)->findChild<QWidget*>(
                                  QLatin1String(name)))
                ->text(QAccessible::Name);
        };
        QCOMPARE(edit(3, "Edit1"), QStringLiteral("Bezeichnung"));
        QCOMPARE(edit(3, "Edit2"), QStringLiteral("Dateiendung"));
        // Only the beginning is compared, so the name may go on after these words.
        QVERIFY(edit(5, "Editgrid").startsWith(QStringLiteral("Geben Sie hier einen Wert ein")));
        const auto description = [&](const char* name) {
            return accessible(
                       windowSet->creationOrder.at(4)->findChild<QWidget*>(QLatin1String(name)))
                ->text(QAccessible::Description);
        };
        // These three buttons are all called "OK", so the description is what tells them apart for
        // a listener.
        QCOMPARE(description("ImageButton4"), QStringLiteral("Quorvant-Webseite besuchen"));
        QCOMPARE(description("ImageButton5"), QStringLiteral("E-m@il schicken"));
        QCOMPARE(description("ImageButton6"), QStringLiteral("Support"));
    }

    // The press runs the click's whole sequence, and its command once.
    // Where a click can't reach the button, the press does nothing.
    void pressIsAClick_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("opens");
        QTest::newRow("enabled") << "enabled" << true;
        QTest::newRow("disabled") << "disabled" << false;
        QTest::newRow("window blocked") << "blocked" << false;
    }
    void pressIsAClick() {
        QFETCH(QString, state);
        QFETCH(bool, opens);
        TImageButton* button = main->ImageButton1;
        QStringList raised;
        // The window's own handlers are kept, and each wrapper below notes the call and passes it
        // on. The real sequence still runs, and its order can be read from raised.
        const TMouseEvent down = button->OnMouseDown;
        const TNotifyEvent click = button->OnClick;
        const TMouseEvent up = button->OnMouseUp;
        button->OnMouseDown = [&](QObject* sender, Qt::MouseButton which,
                                  Qt::KeyboardModifiers shift, int x, int y) {
            // The status text is noted before and after the real handler, so raised shows that it
            // is the mouse-down that replaces the resting text with the button's hint.
            raised << QStringLiteral("down:") + main->Label1->text();
            down(sender, which, shift, x, y);
            raised << main->Label1->text();
        };
        button->OnClick = [&](QObject* sender) {
            raised << QStringLiteral("click");
            click(sender);
        };
        button->OnMouseUp = [&](QObject* sender, Qt::MouseButton which, Qt::KeyboardModifiers shift,
                                int x, int y) {
            raised << QStringLiteral("up");
            up(sender, which, shift, x, y);
        };
        if (state == "disabled")
            button->setEnabled(false);
        if (state == "blocked")
            windowSet->Info->openWindow();
        // doAction is called in every state, also on the disabled button and on the blocked
        // window. Refusing the press is the button's work, not the caller's.
        accessible(button)->actionInterface()->doAction(press);
        // Queued, so the tool's call returns before a dialog runs.
        QVERIFY(dialogs.isEmpty());
        drainQueue();
        // The button belongs to the shared main window and the wrappers refer to locals of this
        // function. Everything is put back before the checks below, because a failing check
        // returns at once.
        button->setEnabled(true);
        button->OnMouseDown = down;
        button->OnClick = click;
        button->OnMouseUp = up;
        if (!opens) {
            QVERIFY(dialogs.isEmpty());
            QVERIFY(raised.isEmpty());
            return;
        }
        QCOMPARE(dialogs, QStringList{"Icon extrahieren"});
        // For the enabled button the list reads: resting text, hint, click, up. The click thus
        // comes before the up, and each happens once. The resting text found afterwards shows that
        // the up handler's turn ended the hint.
        QCOMPARE(raised, (QStringList{"down:" + TForm1::restingStatusText(),
                                      "Extrahiert ein Icon aus einer Datei.", "click", "up"}));
        QCOMPARE(main->Label1->text(), TForm1::restingStatusText());
    }

    void pressInSecondaryWindow() {
        windowSet->Info->openWindow();
        accessible(windowSet->Info->ImageButton1)->actionInterface()->doAction(press);
        // The press is queued here too, so the new window is waited for. The two checks that
        // follow do not wait: when Systeminfo is visible, Info must already be hidden and the main
        // window blocked.
        QVERIFY(QTest::qWaitFor([&] { return windowSet->Form3->isVisible(); }, 5000));
        QVERIFY(!windowSet->Info->isVisible());
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
    }

    void iconGridIsATable() {
        const QString path = files.filePath(QStringLiteral("werkzeug.exe"));
        QVERIFY(fixtures::writeFileBytes(path, twoIcons()));
        CellGrid* grid = main->StringGrid1;
        // Icons already in the shared grid are counted before the extraction, so the test does not
        // depend on which tests ran earlier. The index runs row by row: with five columns, 7 is
        // column 2 of row 1.
        const int firstFree = [grid] {
            int index = 0;
            while (grid->hasObject(index % grid->columnCount(), index / grid->columnCount()))
                ++index;
            return index;
        }();
        main->extractFiles({QFile::encodeName(path)});
        // extractFiles may return before the icons are in the grid, so the cells are read only
        // when extracting() has turned false.
        QTRY_VERIFY(!main->extracting());

        QAccessibleInterface* node = accessible(grid);
        QCOMPARE(node->role(), QAccessible::Table);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Icons"));
        QAccessibleTableInterface* table = node->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 5);
        QCOMPARE(table->rowCount(), grid->rowCount());
        // One child per cell and none for headers: a grid of 4 rows has 20 children. This is what
        // lets a child's index be worked out as row * 5 + column.
        QCOMPARE(node->childCount(), 5 * grid->rowCount());
        // cellAt takes the row first, while CellGrid's own methods take the column first. Index 7
        // is cellAt(1, 2) here but setCurrentCell(2, 1) further down.
        const auto cellOf = [&](int index) { return table->cellAt(index / 5, index % 5); };
        QCOMPARE(cellOf(firstFree)->text(QAccessible::Name), QStringLiteral("werkzeug.exe Icon 0"));
        QCOMPARE(cellOf(firstFree + 1)->text(QAccessible::Name),
                 QStringLiteral("werkzeug.exe Icon 1"));
        // The place after the new icons has a cell as well, with an empty name. An empty place is
        // not a missing interface.
        QCOMPARE(cellOf(firstFree + 2)->text(QAccessible::Name), QString());
        // A child by its index is the cell at that place, and back.
        QCOMPARE(node->child(firstFree + 1), cellOf(firstFree + 1));
        QCOMPARE(node->indexOfChild(cellOf(firstFree + 1)), firstFree + 1);
        QCOMPARE(cellOf(firstFree)->role(), QAccessible::Cell);

        // The last icon placed is current, and the only cell selected.
        const int current = grid->currentRow() * 5 + grid->currentColumn();
        QCOMPARE(current, firstFree + 1);
        QCOMPARE(table->selectedCellCount(), 1);
        // The lists hold pointers, so this also asks that the table hands out the same interface
        // each time for the same cell.
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{cellOf(current)});
        QVERIFY(cellOf(current)->state().selected);
        QVERIFY(!cellOf(firstFree)->state().selected);
        // This grid selects single cells, so no row counts as selected. The Systeminfo grid
        // selects whole rows; see systemInfoRowsAreRead.
        QVERIFY(table->selectedRows().isEmpty());

        // Moved by the program, the selection follows.
        grid->setCurrentCell(firstFree % 5, firstFree / 5);
        QVERIFY(cellOf(firstFree)->state().selected);
        QVERIFY(!cellOf(current)->state().selected);
        // Being current does not mean having the focus: the cell reports focus only while the grid
        // itself has it. The test has not given the grid the focus, so it compares with the grid's
        // state instead of expecting a fixed answer.
        QCOMPARE(cellOf(firstFree)->state().focused, grid->hasFocus());

        // A tool's focus on a cell makes it current, as a click does.
        cellOf(firstFree + 2)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::setFocusAction());
        // This is the empty cell after the last icon, so a cell without an icon can become current
        // too.
        QCOMPARE(grid->currentRow() * 5 + grid->currentColumn(), firstFree + 2);

        // The cell under a screen point.
        const QRect place = grid->cellRect(firstFree % 5, firstFree / 5);
        // cellRect is measured in the viewport, whereas accessible tools work in screen
        // coordinates. Mapping from the grid instead would be off by its frame.
        const QPoint middle = grid->viewport()->mapToGlobal(place.center());
        QCOMPARE(node->childAt(middle.x(), middle.y()), cellOf(firstFree));
        QCOMPARE(cellOf(firstFree)->rect(),
                 QRect(grid->viewport()->mapToGlobal(place.topLeft()), place.size()));
    }

    // A cell a tool holds goes stale with its row, and is whole again when
    // the row comes back.
    void cellsFollowTheRows() {
        CellGrid grid;
        grid.setColumnCount(2);
        grid.setRowCount(3);
        grid.setText(1, 2, QStringLiteral("unten"));
        QAccessibleInterface* cell = accessible(&grid)->tableInterface()->cellAt(2, 1);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("unten"));
        // The id is kept because the interface may be deleted along with its row. Looking it up by
        // id is allowed then, while using the old pointer would not be.
        const QAccessible::Id id = QAccessible::uniqueId(cell);
        grid.setRowCount(2);
        // Gone, or there and known to be stale.
        const QAccessibleInterface* held = QAccessible::accessibleInterface(id);
        QVERIFY(!held || !held->isValid());
        QVERIFY(!accessible(&grid)->tableInterface()->cellAt(2, 1));
        // Two columns and two remaining rows make 4 children; with the third row there were 6.
        QCOMPARE(accessible(&grid)->childCount(), 4);
        grid.setRowCount(3);
        // The row comes back empty: "unten" went with the old row and must not reappear.
        QCOMPARE(accessible(&grid)->tableInterface()->cellAt(2, 1)->text(QAccessible::Name),
                 QString());
    }

    void systemInfoRowsAreRead() {
        TForm3* window = windowSet->Form3;
        window->openWindow();
        CellGrid* grid = window->StringGrid1;
        QAccessibleInterface* node = accessible(grid);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Systeminfo"));
        QAccessibleTableInterface* table = node->tableInterface();
        QCOMPARE(table->rowCount(), systemInfoRowCount);
        QCOMPARE(table->columnCount(), 2);
        for (int row = 0; row < systemInfoRowCount; ++row) {
            QVERIFY(!grid->text(0, row).isEmpty());
            // The grid and its interface are read one after the other with no event loop run
            // between them, so a value refreshed by a timer cannot change in the middle of a
            // comparison.
            QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), grid->text(0, row));
            QCOMPARE(table->cellAt(row, 1)->text(QAccessible::Name), grid->text(1, row));
        }
        // The whole current row is selected.
        QCOMPARE(table->selectedRows(), QList<int>{grid->currentRow()});
        // Selecting a row through the interface moves the grid's current row, as the selection
        // here follows the current cell. With two columns that makes 2 selected cells.
        QVERIFY(table->selectRow(3));
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(table->selectedCellCount(), 2);
        QVERIFY(table->cellAt(3, 0)->state().selected);
        QVERIFY(table->cellAt(3, 1)->state().selected);
        QVERIFY(!table->cellAt(2, 1)->state().selected);
        // The current row cannot be deselected on its own, so the request has to be answered with
        // false.
        QVERIFY(!table->unselectRow(3));
    }

    // Opened, every window has its keyboard focus on something named.
    void focusLandsOnANamedControl_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("name");
        QTest::newRow("main") << 0 << "Icons";
        QTest::newRow("about") << 1 << "Info";
        QTest::newRow("system info") << 2 << "Systeminfo";
        QTest::newRow("file type") << 3 << "Bezeichnung";
        QTest::newRow("options") << 4 << "Standard";
        // An empty name stands for any name that is not empty. The name of this window's edit is a
        // long sentence, whose beginning namesFromTheirLines checks.
        QTest::newRow("line width") << 5 << "";
    }
    void focusLandsOnANamedControl() {
        QFETCH(int, window);
        QFETCH(QString, name);
        QWidget* shown = windowSet->creationOrder.at(window);
        if (window > 0)
            static_cast<SecondaryWindow*>(shown)->openWindow();
        else
            shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The focus widget can arrive later than the window's activation, and may still belong to
        // another window until then, so both conditions are waited for together.
        const bool landed = QTest::qWaitFor(
            [shown] {
                return QApplication::focusWidget() &&
                       QApplication::focusWidget()->window() == shown;
            },
            5000);
        QVERIFY2(landed, QApplication::focusWidget()
                             ? qPrintable(QApplication::focusWidget()->objectName())
                             : "nothing");
        QAccessibleInterface* focused = accessible(QApplication::focusWidget());
        // The focus may sit inside the widget, so the walk follows focusChild inwards. It ends
        // when there is no inner focus, when an interface names itself, which would otherwise loop
        // forever, or at a cell.
        while (QAccessibleInterface* inner = focused->focusChild())
            if (inner == focused)
                break;
            else if (inner->role() == QAccessible::Cell)
                break; // the table's name is where the focus landed
            else
                focused = inner;
        if (name.isEmpty())
            QVERIFY(!focused->text(QAccessible::Name).isEmpty());
        else
            QCOMPARE(focused->text(QAccessible::Name), name);
    }

    void overTheBus();
};

void AccessibilityTest::overTheBus() {
    const QString program = QStringLiteral(ZENDRILO_BINARY_DIR "/app/Zendrilo");
    const QString probe = QStringLiteral(ZENDRILO_SOURCE_DIR "/tests/accessibility_probe.py");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    // Debian's own interpreter, which has the bindings.
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // The macro is given the reason when something is missing and an empty text when it is there.
    // The same pattern is used for the accessibility bus and the Python bindings.
    ZENDRILO_NEED_STARTED(daemon.isEmpty() ? QStringLiteral("needs dbus-daemon (Debian dbus)")
                                           : QString());
    ZENDRILO_NEED_STARTED(
        QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))
            ? QString()
            : QStringLiteral("needs the accessibility bus (Debian at-spi2-core)"));
    {
        QProcess check;
        // Importing the module is the test for it. An interpreter that cannot start, hangs for 30
        // seconds or exits with an error counts as the module missing.
        check.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        ZENDRILO_NEED_STARTED(check.waitForFinished(30000) && check.exitCode() == 0
                                  ? QString()
                                  : QStringLiteral("needs python3-pyatspi"));
    }
    fixtures::RealDisplay display;
    ZENDRILO_NEED_STARTED(display.startServer(QSize(1024, 768)));

    QTemporaryDir work;
    const QString file = work.filePath(QStringLiteral("werkzeug.exe"));
    QVERIFY(fixtures::writeFileBytes(file, twoIcons()));
    QProcessEnvironment environment = display.environment();
    // Home, configuration and runtime folders all lie in the temporary folder, so the program
    // starts without the user's settings and leaves nothing in them.
    environment.insert("HOME", work.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", work.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", work.path());
    // The address inherited from the user's session must go before the first child starts. The
    // private bus's address takes its place below.
    environment.remove("DBUS_SESSION_BUS_ADDRESS");

    const auto endWith = [](QProcess& child) {
        // Runs in the child between fork and exec, so it has to be set before start(). If the test
        // process dies, the kernel sends the child SIGTERM and no daemon or program window is left
        // behind.
        child.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    };
    QProcess bus;
    endWith(bus);
    bus.setProcessEnvironment(environment);
    // With --nofork the daemon stays the process that QProcess started, so terminate() at the end
    // reaches it. It prints its address as one line, which is the sign that it can be used.
    bus.start(daemon, {"--session", "--nofork", "--print-address"});
    QVERIFY(QTest::qWaitFor([&] { return bus.canReadLine(); }, 20000));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.readLine()).trimmed());

    // The probe starts the accessibility bus before the program looks for it.
    QProcess reader;
    endWith(reader);
    reader.setProcessEnvironment(environment);
    reader.start(python, {probe});
    QVERIFY2(QTest::qWaitFor([&] { return reader.canReadLine(); }, 30000),
             reader.readAllStandardError().constData());
    // Each line from the probe is a JSON value, hence the quotes around the word.
    QCOMPARE(reader.readLine().trimmed(), QByteArray("\"ready\""));
    // One request line, its parts separated by tabs, gets one reply line, and each reply must be
    // read before the next request. QJsonDocument parses only arrays and objects, so the reply is
    // wrapped: true becomes [true], whose element 0 is the value. No reply within 30 seconds gives
    // a null value, which reads as false or as an empty list.
    const auto ask = [&](const QString& request) {
        reader.write(request.toUtf8() + '\n');
        if (!QTest::qWaitFor([&] { return reader.canReadLine(); }, 30000))
            return QJsonValue();
        return QJsonDocument::fromJson("[" + reader.readLine() + "]").array().at(0);
    };

    QProcess zendrilo;
    endWith(zendrilo);
    // Makes Qt turn its accessibility bridge on even when the desktop does not report an assistive
    // tool.
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    zendrilo.setProcessEnvironment(environment);
    zendrilo.start(program, {file});
    QVERIFY(zendrilo.waitForStarted(20000));

    // All eleven side buttons, named, described, pressable.
    QJsonArray buttons;
    // Asks anew on each call and leaves the full reply in buttons, also those of other windows.
    // Only the names from the main window are returned.
    const auto mainButtons = [&] {
        QStringList names;
        for (const QJsonValue& button : buttons = ask("buttons").toArray())
            if (button["window"] == "Quorvant - Zendrilo")
                names.append(button["name"].toString());
        return names;
    };
    QStringList expected;
    for (const SideButtonFace& side : sideButtonFaces())
        expected.append(side.face.caption);
    QVERIFY2(QTest::qWaitFor([&] { return mainButtons().size() == 11; }, 30000),
             qPrintable(QJsonDocument(buttons).toJson()));
    // This call fills buttons once more, and the loop below goes through that reply, over every
    // button in it and not just the main window's.
    QStringList names = mainButtons();
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    for (const QJsonValue& button : buttons) {
        QCOMPARE(button["actions"].toArray(), QJsonArray{"Press"});
        QVERIFY(button["enabled"].toBool());
        if (button["name"] == "Extrahieren")
            QCOMPARE(button["description"].toString(), QStringLiteral("Icon extrahieren"));
    }

    // The file from the command line: its icons' captions in the grid's
    // cells, and the last one placed is the current, selected cell.
    QJsonObject table;
    const auto filled = [&] {
        table = ask("table\tIcons").toObject();
        const QJsonArray cells = table["cells"].toArray();
        return cells.size() >= 2 && cells[1]["name"] == "werkzeug.exe Icon 1";
    };
    // The second icon is placed last, so the wait ends when its caption is there. The table from
    // that same reply is then checked.
    QVERIFY2(QTest::qWaitFor(filled, 30000), qPrintable(QJsonDocument(table).toJson()));
    QCOMPARE(table["columns"].toInt(), 5);
    QCOMPARE(table["childCount"].toInt(), 5 * table["rows"].toInt());
    const QJsonArray cells = table["cells"].toArray();
    QCOMPARE(cells[0]["name"].toString(), QStringLiteral("werkzeug.exe Icon 0"));
    QCOMPARE(cells[2]["name"].toString(), QString());
    for (const QJsonValue& cell : cells)
        QCOMPARE(cell["selected"].toBool(), cell["index"].toInt() == 1);
    // The reply is dropped on purpose: events from the start and from placing the icons must not
    // count as the move that follows.
    ask("events");

    // Moving the current cell is told: the new cell is selected and has the
    // focus, the old one is left.
    QProcess key;
    key.setProcessEnvironment(environment);
    // --sync waits first for the window to appear and then for it to have the focus, so the key is
    // not sent too early. Left moves the current cell from index 1 to index 0.
    key.start(QStringLiteral("xdotool"), {"search", "--sync", "--name", "^Quorvant - Zendrilo$",
                                          "windowfocus", "--sync", "key", "Left"});
    QVERIFY(key.waitForFinished(30000));
    QCOMPARE(key.exitCode(), 0);
    QJsonArray seen;
    const auto told = [&] {
        for (const QJsonValue& event : ask("events").toArray())
            seen.append(event);
        // Both flags are worked out again from everything seen so far, because the two events may
        // come in different replies. Detail 1 means that a state was gained, and index 0 is the
        // new cell.
        bool selected = false, focused = false;
        for (const QJsonValue& event : seen) {
            if (event["index"].toInt() != 0 || event["detail"].toInt() != 1)
                continue;
            selected = selected || event["type"] == "object:state-changed:selected";
            focused = focused || event["type"] == "object:state-changed:focused";
        }
        return selected && focused;
    };
    QVERIFY2(QTest::qWaitFor(told, 30000), qPrintable(QJsonDocument(seen).toJson()));
    bool leftOld = false;
    // The counterpart for the old cell: index 1 with detail 0 is a selection that was lost. It is
    // looked for among the events already gathered.
    for (const QJsonValue& event : seen)
        leftOld = leftOld || (event["index"].toInt() == 1 && event["detail"].toInt() == 0 &&
                              event["type"] == "object:state-changed:selected");
    QVERIFY(leftOld);
    const QJsonArray after = ask("table\tIcons").toObject()["cells"].toArray();
    QVERIFY(after[0]["selected"].toBool() && after[0]["focused"].toBool());
    QVERIFY(!after[1]["selected"].toBool());

    // Through the About window to "Systeminfo": its rows are read as their
    // two texts, and a ticking value's new text is told.
    QString shownRole;
    // A match also leaves the window's role in shownRole, so the role must be read before another
    // window is asked for.
    const auto showing = [&](const QString& name) {
        for (const QJsonValue& window : ask("windows").toArray())
            if (window["name"] == name && window["showing"].toBool()) {
                shownRole = window["role"].toString();
                return true;
            }
        return false;
    };
    QCOMPARE(ask("press\tQuorvant - Zendrilo\tInfo").toBool(), true);
    QVERIFY(QTest::qWaitFor([&] { return showing("Info"); }, 30000));
    QCOMPARE(shownRole, QStringLiteral("dialog"));
    QCOMPARE(ask("press\tInfo\tSysteminfo...").toBool(), true);
    // Both halves are needed: the press opens Systeminfo and closes Info, and either may be
    // noticed first.
    QVERIFY(QTest::qWaitFor([&] { return showing("Systeminfo") && !showing("Info"); }, 30000));
    const QJsonObject rows = ask("table\tSysteminfo").toObject();
    QCOMPARE(rows["rows"].toInt(), systemInfoRowCount);
    QCOMPARE(rows["columns"].toInt(), 2);
    for (const QJsonValue& cell : rows["cells"].toArray())
        QVERIFY2(!cell["name"].toString().isEmpty(), qPrintable(QJsonDocument(rows).toJson()));
    const QJsonArray rowCells = rows["cells"].toArray();
    // Cells are listed row by row in two columns, so row r has its label at r * 2 and its value at
    // r * 2 + 1: row 3 has 6 and 7.
    QCOMPARE(rowCells.at(uptimeRow * 2).toObject()["name"].toString(),
             QStringLiteral("Zeit seit Systemstart"));
    const QString uptime = rowCells.at(uptimeRow * 2 + 1).toObject()["name"].toString();
    // Only a name change of the uptime value's own cell counts, to a text other than the first one
    // read and still ending in " ms". A cell that was merely cleared would not pass.
    const auto ticked = [&] {
        for (const QJsonValue& event : ask("events").toArray())
            if (event["type"] == "object:property-change:accessible-name" &&
                event["index"].toInt() == uptimeRow * 2 + 1 && event["name"] != uptime &&
                event["name"].toString().endsWith(" ms"))
                return true;
        return false;
    };
    QVERIFY(QTest::qWaitFor(ticked, 30000));
    QCOMPARE(ask("press\tSysteminfo\tOK").toBool(), true);
    // The main window takes no press while a secondary window blocks it, so Systeminfo must be
    // gone before "Extrahieren" is pressed.
    QVERIFY(QTest::qWaitFor([&] { return !showing("Systeminfo"); }, 30000));

    // Pressing "Extrahieren" through its action opens the open dialog.
    QCOMPARE(ask("press\tQuorvant - Zendrilo\tExtrahieren").toBool(), true);
    // Kept outside the lambda so that a failing wait can print the last list of windows received.
    QJsonArray windows;
    const auto dialogShown = [&] {
        windows = ask("windows").toArray();
        for (const QJsonValue& window : windows)
            if (window["name"] == "Icon extrahieren" && window["showing"].toBool())
                return true;
        return false;
    };
    QVERIFY2(QTest::qWaitFor(dialogShown, 30000), qPrintable(QJsonDocument(windows).toJson()));

    // The open dialog is still showing at this point, and the program has to end on SIGTERM all
    // the same.
    zendrilo.terminate();
    QVERIFY(zendrilo.waitForFinished(20000));
    // The helpers end after the program that uses them. The results of these waits are not
    // checked; a child still running is killed when its QProcess is destroyed.
    reader.closeWriteChannel();
    reader.waitForFinished(10000);
    bus.terminate();
    bus.waitForFinished(10000);
}

QTEST_MAIN(AccessibilityTest)

#include "tst_accessibility.moc"
