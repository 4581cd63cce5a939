/*
 * Drives one shared set of windows through menus, buttons, shortcuts and platform events, and
 * checks what the main window does in return. Doubles stand in for the file dialogs, the shell and
 * the error box: they append each call to lists that init empties before a test and the test then
 * compares. The windows and the grid's cells outlive the single test, so the order of the slots
 * matters: extraction places five icons, saving reads one of them, and extractingALibrary counts
 * on from five. cleanup closes the secondary windows and shows the main window again, because a
 * test may leave either changed. The last test leaves an extraction unfinished on purpose, and
 * cleanupTestCase then destroys the windows around it.
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/iconimage.h"
#include "controls/imagebutton.h"
#include "controls/menuskin.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "engine/extractionrun.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/testfiles.h"
#include "icons/filetypewindow.h"
#include "icons/iconobject.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/shellopen.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <future>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace zendrilo;

namespace {

// Hands every event a widget gets to a function, which lets it through.
class EventWatch : public QObject {
public:
    // Watches for as long as this object lives: Qt drops an event filter when the filter object is
    // destroyed, so a watch on the stack ends with its scope. Whatever the function captures must
    // live as long as the watch.
    EventWatch(QWidget* widget, std::function<void(QEvent*)> seen) : seen_(std::move(seen)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        seen_(event);
        // True would swallow the event, and a watched viewport would then no longer paint.
        return false;
    }

private:
    std::function<void(QEvent*)> seen_;
};

} // namespace

// Every entry point of the main window, driven for real, with the dialogs
// and the shell replaced by recorders.
class MainWindowTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    // Runs once, before the first test. The doubles are set before the windows exist, so nothing
    // the windows do while they are made can reach a real dialog or the shell. The wait for
    // exposure matters for later tests that grab pixels or send input through the platform window.
    void initTestCase() {
        setErrorBoxDouble([this](const QString& text) { errors.append(text); });
        installDialogRunner();
        setShellOpenDouble([this](const ShellCall& call) { shellCalls.append(call); });
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    // Destroys the windows while the extraction begun by endingDuringARun is still unfinished.
    // After this, main points to a window that is gone.
    void cleanupTestCase() { windowSet.reset(); }
    // Runs before each test and each data row. It empties the recorders and sets the dialog answer
    // back to "cancelled"; the grid keeps its icons, which later tests build on.
    void init() {
        chosenFile.clear();
        dialogs.clear();
        shellCalls.clear();
        errors.clear();
    }
    void cleanup() {
        // The first entry of creationOrder is skipped; the cast holds only if all the entries
        // after it are secondary windows, so a window of another kind must not be added there.
        for (QWidget* window : windowSet->creationOrder.mid(1))
            static_cast<SecondaryWindow*>(window)->closeWindow();
        // A "quit" row hides the main window; without this the next row would start with it hidden
        // and fail its visibility check.
        main->show();
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
    }

    // command: what one run of the entry point must do, once.
    void commandTable_data() {
        // An entry is "menu:", "button:" or "key:" with an object name or key sequence, as run
        // reads it. A command is a kind, then for some kinds a detail: a dialog title, a window's
        // object name, or for "shell" the owner's object name and the target.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("command");
        const QStringList rows[] = {
            {"menu:Extrahieren1", "dialog:Icon extrahieren"},
            {"menu:Iconextrahieren3", "dialog:Icon extrahieren"},
            {"key:Ctrl+O", "dialog:Icon extrahieren"},
            {"menu:DateiTyphinzufgen1", "window:Form4"},
            {"menu:DateiTyphinzufgen2", "window:Form4"},
            {"key:Ctrl+D", "window:Form4"},
            {"menu:Iconspeichern1", "dialog:Icon speichern"},
            {"menu:Iconspeichern2", "dialog:Icon speichern"},
            {"key:Ctrl+S", "dialog:Icon speichern"},
            {"menu:Beenden1", "quit"},
            {"menu:Optionen1", "window:Form5"},
            {"menu:Optionen2", "window:Form5"},
            {"key:F2", "window:Form5"},
            {"menu:QuorvantWebseitebesuchen1", "shell:Form5:https://www.quorvant.example/"},
            {"menu:Emailschicken1", "shell:Form5:mailto:info@quorvant.example"},
            {"menu:EmailandenSupportschicken1", "shell:Form5:mailto:support@quorvant.example"},
            {"menu:Hilfestarten1", "help"},
            {"menu:Hilfe1", "help"},
            {"key:F1", "help"},
            {"menu:Systeminfo1", "window:Form3"},
            {"menu:Info1", "window:Info"},
            {"menu:Info3", "window:Info"},
            {"button:ImageButton1", "dialog:Icon extrahieren"},
            {"button:ImageButton4", "dialog:Icon speichern"},
            {"button:ImageButton5", "window:Form4"},
            {"button:ImageButton6", "window:Info"},
            {"button:ImageButton7", "help"},
            {"button:ImageButton8", "shell:Form5:mailto:support@quorvant.example"},
            {"button:ImageButton9", "shell:Form5:https://www.quorvant.example/"},
            {"button:ImageButton10", "shell:Form5:mailto:info@quorvant.example"},
            {"button:ImageButton12", "quit"},
        };
        // The entry doubles as the row's name, so a failure names the menu item, button or key at
        // fault.
        for (const QStringList& row : rows)
            QTest::newRow(qPrintable(row[0])) << row[0] << row[1];
    }
    // Runs the entry once, then checks all the effects, not just the expected one: a "help" row
    // also fails if a dialog ran, a window opened or an error was shown.
    void commandTable() {
        QFETCH(QString, entry);
        QFETCH(QString, command);
        run(entry);
        const QString kind = command.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, later colons included. "shell:Form5:mailto:x"
        // gives the kind "shell" and the rest "Form5:mailto:x", which is split once more below
        // into the owner "Form5" and the target "mailto:x".
        const QString what = command.section(QLatin1Char(':'), 1);
        // Comparing the whole list also catches a dialog that ran twice, for instance when an
        // action is connected two times.
        QCOMPARE(dialogs, kind == "dialog" ? QStringList{what} : QStringList{});
        QCOMPARE(main->isVisible(), kind != "quit");
        // Exactly the named window may be open; for the other kinds the right side is false for
        // each window, so none may be.
        for (QWidget* window : windowSet->creationOrder.mid(1))
            QCOMPARE(window->isVisible(), kind == "window" && window->objectName() == what);
        QCOMPARE(!SecondaryWindow::mainWindowBlocked(main), kind != "window");
        if (kind == "shell") {
            QCOMPARE(shellCalls.size(), 1);
            const ShellCall& call = shellCalls.first();
            QCOMPARE(call.owner->objectName(), what.section(QLatin1Char(':'), 0, 0));
            QCOMPARE(call.verb, QStringLiteral("open"));
            QCOMPARE(call.target, what.section(QLatin1Char(':'), 1));
            // isNull is stricter than isEmpty: an empty but set string would fail here.
            QVERIFY(call.parameters.isNull() && call.directory.isNull());
            QCOMPARE(call.showCommand, 5);
        } else if (kind == "help") {
            QCOMPARE(shellCalls.size(), 1);
            QCOMPARE(shellCalls.first().owner, main);
            // The help target depends on where the program finds its files, so the test asks only
            // that the file is there, not for a fixed path.
            QVERIFY(QFile::exists(shellCalls.first().target));
        } else {
            QVERIFY(shellCalls.isEmpty());
        }
        QVERIFY(errors.isEmpty());
    }

    void sideButtonsPopUpTheirMenus_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("colours") << "ImageButton2"
                                 << "PopupMenu8" << QPoint(141, 114);
        QTest::newRow("grid lines") << "ImageButton3"
                                    << "PopupMenu9" << QPoint(110, 146);
    }
    // Checks where the menu opens, measured from the corner of the window's frame. With the frame
    // at (100, 100), the colours menu must open at (241, 214).
    void sideButtonsPopUpTheirMenus() {
        QFETCH(QString, button);
        QFETCH(QString, menu);
        QFETCH(QPoint, offset);
        auto* popup = main->findChild<QMenu*>(menu);
        QAction* probe = popup->addAction(QStringLiteral("probe"));
        // After the window has moved, the menu still opens beside its button.
        main->move(main->pos() + QPoint(13, 7));
        QTest::mouseClick(main->findChild<TImageButton*>(button), Qt::LeftButton);
        // Waits by running the event loop, since the menu need not be up at the moment the click
        // returns.
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->pos(), main->frameGeometry().topLeft() + offset);
        QCOMPARE(main->Label1->text(), TForm1::restingStatusText());
        // The windows are shared, so the menu is closed and the probe taken out before it is
        // deleted; later tests find the menu as it was.
        popup->hide();
        popup->removeAction(probe);
        delete probe;
    }

    // Status line: what a left press shows and what the release leaves.
    void statusLine_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Beenden") << "ImageButton12"
                                 << "Beendet Zendrilo.";
        QTest::newRow("Webseite")
            << "ImageButton9"
            << "Öffnet die Quorvant-Webseite auf (Internet-Verbindung erforderlich).";
        QTest::newRow("Neuer Dat.-Typ")
            << "ImageButton5"
            << "Fügt einen neuen Datei-Typ in die List von \"Icon extrahieren\" ein.";
    }
    // Follows one side button through press and release. The release takes place off the button,
    // so the text can be checked without running the command.
    void statusLine() {
        QFETCH(QString, button);
        QFETCH(QString, pressed);
        auto* side = main->findChild<TImageButton*>(button);
        const QPoint inside(5, 5);
        // A right press changes nothing.
        QTest::mousePress(side, Qt::RightButton, {}, inside);
        QCOMPARE(main->Label1->text(), TForm1::restingStatusText());
        QTest::mouseRelease(side, Qt::RightButton, {}, inside);
        // The right click may have opened the popup menu, which would take the left press that
        // follows.
        main->PopupMenu2->hide();
        // Press, drag off, release outside: the text is back and nothing ran.
        QTest::mousePress(side, Qt::LeftButton, {}, inside);
        QCOMPARE(main->Label1->text(), pressed);
        // The coordinates count from the button's own corner, so (-40, -40) lies outside it.
        QTest::mouseMove(side, QPoint(-40, -40));
        QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(-40, -40));
        QCOMPARE(main->Label1->text(), TForm1::restingStatusText());
        QVERIFY(main->isVisible());
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        QVERIFY(shellCalls.isEmpty());
    }

    // The text must be back at rest before the dialog opens, which a check after the click
    // couldn't tell from a text reset afterwards. The dialog double therefore notes it while the
    // dialog is "open". No file is chosen, so the dialog counts as cancelled.
    void extractButtonShowsRestingTextDuringDialog() {
        QTest::mouseClick(main->ImageButton1, Qt::LeftButton);
        QCOMPARE(statusDuringDialog, TForm1::restingStatusText());
    }

    void rightClickOnGridOpensPopup() {
        // A scroll area gets its mouse events on the viewport, not on its outer widget.
        QWidget* viewport = main->StringGrid1->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, QPoint(30, 30));
        QTest::mouseRelease(viewport, Qt::RightButton, {}, QPoint(30, 30));
        QTRY_VERIFY(main->PopupMenu2->isVisible());
        main->PopupMenu2->hide();
    }

    // Runs on a fresh grid: the placement counter belongs to the program.
    void extraction() {
        // The files cover a program with three icons, two plain icon files that are merely named
        // .exe, and a text without an icon. Their names have 14, 13 and 12 characters, to try the
        // caption on both sides of its limit.
        QTemporaryDir dir;
        using namespace zendrilo::fixtures;
        PeBuilder pe;
        for (int i = 0; i < 3; ++i)
            pe.addIcon(numbered(quint16(i + 1)), {dib(32, 32, 4)});
        const QString fourteen = dir.filePath(QStringLiteral("calculator.exe"));
        QVERIFY(writeFileBytes(fourteen, pe.build()));
        const QString thirteen = dir.filePath(QStringLiteral("calculate.exe"));
        QVERIFY(writeFileBytes(thirteen, iconFile({dib(32, 32, 8)})));
        const QString twelve = dir.filePath(QStringLiteral("explorer.exe"));
        QVERIFY(writeFileBytes(twelve, iconFile({dib(16, 16, 24)})));
        const QString none = dir.filePath(QStringLiteral("leer.txt"));
        QVERIFY(writeFileBytes(none, "kein Icon"));

        CellGrid* grid = main->StringGrid1;
        const int placedBefore = filledCells();
        // The cell positions below are absolute, so they hold only while no earlier test has
        // placed an icon.
        QCOMPARE(placedBefore, 0);

        // Cancelled: nothing changes.
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        QCOMPARE(filledCells(), 0);

        chosenFile = fourteen;
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        // A caption keeps 13 characters of the file name: "calculator.exe" has 14 and loses its
        // last, while "calculate.exe" below has 13 and stays whole.
        QCOMPARE(grid->text(0, 0), QStringLiteral("calculator.ex Icon 0"));
        QCOMPARE(grid->text(2, 0), QStringLiteral("calculator.ex Icon 2"));
        QCOMPARE(grid->currentColumn(), 2);

        // A file without icons is no error: the three cells stay, the current cell doesn't move,
        // and the error list is still empty at the end.
        chosenFile = none;
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        QCOMPARE(filledCells(), 3);
        QCOMPARE(grid->currentColumn(), 2);

        chosenFile = thirteen;
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        // Placement goes on after the last icon of the run before: columns 0 to 2 are taken, so
        // this icon gets column 3 and the next one column 4.
        QCOMPARE(grid->text(3, 0), QStringLiteral("calculate.exe Icon 0"));
        chosenFile = twelve;
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        QCOMPARE(grid->text(4, 0), QStringLiteral("explorer.exe Icon 0"));
        QCOMPARE(filledCells(), 5);
        QVERIFY(grid->object<IconObject>(4, 0));
        // The source icon is 16 pixels wide, yet the icon kept in the cell is 32 wide.
        QCOMPARE(grid->object<IconObject>(4, 0)->icon().width(), 32);

        QVERIFY(errors.isEmpty());
    }

    void saving() {
        // Needs the icons of the extraction above.
        QTemporaryDir dir;
        CellGrid* grid = main->StringGrid1;
        // Cell (1, 0) holds the second icon of the first file that extraction placed.
        grid->setCurrentCell(1, 0);
        const QString target = dir.filePath(QStringLiteral("gespeichert.ico"));

        // Cancelled: nothing written.
        main->Iconspeichern1Click();
        QVERIFY(!QFile::exists(target));

        chosenFile = target;
        main->Iconspeichern1Click();
        QVERIFY(QFile::exists(target));
        // The saved file must match the cell's own file image byte for byte, not merely show the
        // same picture.
        QCOMPARE(fixtures::fileBytes(target), grid->object<IconObject>(1, 0)->fileImage());
        QVERIFY(errors.isEmpty());

        // A cell without an icon: a notice, nothing written.
        grid->setCurrentCell(0, 7);
        // A file name is set although none should be used: with it empty, the missing file could
        // just as well come from a cancelled dialog.
        chosenFile = dir.filePath(QStringLiteral("leer.ico"));
        main->Iconspeichern1Click();
        QVERIFY(!QFile::exists(chosenFile));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(QStringLiteral("kein Icon")));

        // A failure shows the error box and the program goes on.
        errors.clear();
        grid->setCurrentCell(1, 0);
        // The folder "fehlt" doesn't exist, so the file can't be created. This time the save
        // starts from the menu action, not from a direct call.
        chosenFile = dir.filePath(QStringLiteral("fehlt/x.ico"));
        main->findChild<QAction*>(QStringLiteral("Iconspeichern1"))->trigger();
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot create file %1.").arg(chosenFile)});
    }

    // Runs after the five icons above and the save test.
    void extractingALibrary() {
        QTemporaryDir dir;
        using namespace zendrilo::fixtures;
        CellGrid* grid = main->StringGrid1;
        QCOMPARE(filledCells(), 5);
        // A library of 300 icons fills 60 more rows in one run, the last
        // icon current and in view.
        PeBuilder library;
        for (int i = 0; i < 300; ++i)
            library.addIcon(numbered(quint16(i + 1)), {dib(16, 16, 4)});
        chosenFile = dir.filePath(QStringLiteral("bibliothek.dll"));
        QVERIFY(writeFileBytes(chosenFile, library.build()));
        main->Extrahieren1Click();
        QTRY_VERIFY(!main->extracting());
        // The 5 icons there and 300 new ones make 305, which fill 61 rows of 5. The last one has
        // index 304, and so column 304 % 5 = 4 and row 304 / 5 = 60.
        QCOMPARE(grid->rowCount(), 61);
        QCOMPARE(grid->currentColumn(), 4);
        QCOMPARE(grid->currentRow(), 60);
        QCOMPARE(grid->text(4, 60), QStringLiteral("bibliothek.dl Icon 299"));
        QVERIFY(grid->topRow() <= 60 && grid->topRow() > 50);
        QVERIFY(errors.isEmpty());
    }

    // The one test that drives Qt's own dialog: the typed name gets "ICO".
    void realSaveDialogAddsDefaultExtension() {
        // An empty double lets Execute open Qt's own dialog. installDialogRunner puts the recorder
        // back once the dialog has closed.
        setFileDialogDouble({});
        QTemporaryDir dir;
        FileDialog save(FileDialog::Kind::Save);
        save.Title = QStringLiteral("Icon speichern");
        save.Filter = QStringLiteral("Icon-Dateien (*.ico)|*.ico");
        save.DefaultExt = QStringLiteral("ICO");
        save.InitialDir = dir.path();
        save.Options = FileDialog::OverwritePrompt | FileDialog::PathMustExist;
        bool seen = false;
        // Execute blocks in the dialog's own event loop, so the user's part has to be queued
        // beforehand and runs inside that loop. A failed check in here leaves only the lambda;
        // seen tells the test afterwards that the dialog was really found.
        QTimer::singleShot(200, this, [&] {
            auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            seen = true;
            QCOMPARE(box->windowTitle(), QStringLiteral("Icon speichern"));
            QCOMPARE(box->directory().absolutePath(), QDir(dir.path()).absolutePath());
            // This is the name Qt gives the line edit in its own, non-native dialog; a native one
            // would have no such child.
            auto* name = box->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("neu"));
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(box, "accept");
        });
        const bool confirmed = save.Execute(main);
        // Comes before the checks: a failed check returns from the test, and the tests after it
        // would then open real dialogs.
        installDialogRunner();
        QVERIFY(seen);
        QVERIFY(confirmed);
        // The extension is added in the case DefaultExt has: "neu" and "ICO" give "neu.ICO".
        QCOMPARE(save.FileName, dir.filePath(QStringLiteral("neu.ICO")));
    }

    void shortcutsDeadWhileSecondaryWindowOpen() {
        // Form5 stays open through all three keys; cleanup closes it.
        windowSet->Form5->openWindow();
        for (const char* key : {"Ctrl+O", "Ctrl+S", "F1"})
            run(QStringLiteral("key:") + key);
        QVERIFY(dialogs.isEmpty());
        QVERIFY(shellCalls.isEmpty());
    }

    // While a secondary window is open the main window looks as it did: the
    // strips, the side buttons, the status line and the menu bar keep their
    // pixels. The clock ticks on and is left out.
    void secondaryWindowKeepsMainLook_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("Info") << "Info";
        QTest::newRow("Optionen") << "Form5";
        QTest::newRow("Eingabe") << "Form6";
    }
    void secondaryWindowKeepsMainLook() {
        QFETCH(QString, window);
        // Taken before the window opens, so that the two pictures differ only by what opening it
        // does.
        const QImage before = mainWindowLook();
        secondary(window)->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(secondary(window)));
        QVERIFY(SecondaryWindow::mainWindowBlocked(main));
        const QImage during = mainWindowLook();
        // A fixed colour beside the comparison: two pictures that were wrong in the same way would
        // still be equal.
        QCOMPARE(during.pixelColor(5, 20), QColor(0, 128, 128)); // header, not grey
        QCOMPARE(during, before);
    }

    // Input that reaches the main window through the window system, as a
    // user's does: refused while a secondary window is open, taken after.
    void secondaryWindowBlocksInput_data() {
        // An input is "click", "right" or "key" with an object name or key sequence, as send reads
        // it. The command names the dialog that must follow once the way is free; "popup" and
        // "menu" ask for an open popup.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("command");
        QTest::newRow("side button") << "click:ImageButton4"
                                     << "dialog:Icon speichern";
        QTest::newRow("shortcut") << "key:Ctrl+O"
                                  << "dialog:Icon extrahieren";
        QTest::newRow("popup menu") << "right:StringGrid1"
                                    << "popup";
        QTest::newRow("menu bar") << "click:MainMenu1"
                                  << "menu";
    }
    // Sends the same input twice, with the secondary window open and then closed. The second half
    // proves the first: input that missed its target would pass as refused, but then couldn't work
    // afterwards.
    void secondaryWindowBlocksInput() {
        QFETCH(QString, input);
        QFETCH(QString, command);
        windowSet->Form5->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(windowSet->Form5));
        send(input);
        QVERIFY(dialogs.isEmpty());
        QVERIFY(!main->PopupMenu2->isVisible());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(windowSet->Form5->isVisible());

        // The same input works once the window is closed.
        windowSet->Form5->closeWindow();
        send(input);
        if (command.startsWith(QLatin1String("dialog:")))
            QCOMPARE(dialogs, QStringList{command.section(QLatin1Char(':'), 1)});
        else
            QTRY_VERIFY(QApplication::activePopupWidget());
        // An open popup takes the mouse and keyboard, so it must not be left to the next row.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void everyMenuSkinned() {
        // The popup menus don't hang from the menu bar, so they are listed by hand; the loop below
        // adds the bar's own menus.
        QList<QWidget*> menus{main->menuBar(), main->PopupMenu2, main->PopupMenu8,
                              main->PopupMenu9};
        for (QAction* action : main->menuBar()->actions())
            menus.append(action->menu());
        for (QWidget* menu : menus) {
            // Compares pointers: the menus must share the one skin object, and another style of
            // the same class would fail. The cast gives both sides the same type, as QCOMPARE
            // needs.
            QCOMPARE(menu->style(), static_cast<QStyle*>(MenuSkin::instance()));
            QCOMPARE(menu->font().family(), QStringLiteral("Tahoma"));
            QVERIFY(menu->font().bold());
        }
    }

    void footerTexts() {
        // Spells the text out, since the other tests compare the label with restingStatusText()
        // and would accept a changed wording on both sides.
        QCOMPARE(main->Label1->text(), QStringLiteral("Drücken Sie F1, um die Hilfe aufzurufen."));
    }

    // The close box does nothing while a secondary window is open; Quit()
    // and the end of the session still end the program, and the open
    // window's closing work doesn't run.
    // Runs last: it runs the message loop, and the clock ticks in it.
    void closingWhileSecondaryWindowOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ends");
        QTest::newRow("close box") << "close box" << false;
        QTest::newRow("close") << "close" << false;
        QTest::newRow("Quit") << "Quit" << true;
        QTest::newRow("session ends") << "session" << true;
    }
    // Tells the outcomes apart by the loop's exit code: 0 when the program ended itself, 1 when
    // the timer had to stop the loop after 300 ms.
    void closingWhileSecondaryWindowOpen() {
        QFETCH(QString, how);
        QFETCH(bool, ends);
        SecondaryWindow* options = windowSet->Form5;
        options->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(options));
        // Quit ends the message loop: run one to see it end.
        QTimer::singleShot(0, main, [&] {
            if (how == "close box") {
                // Closes the platform window, the way the window system's close box arrives; the
                // next branch calls the widget's own close instead.
                main->windowHandle()->close();
            } else if (how == "close") {
                main->close();
            } else if (how == "Quit") {
                main->Quit();
            } else {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            }
        });
        // A timer of this row's own: one left over would end a later loop.
        QTimer refused;
        refused.setSingleShot(true);
        connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        refused.start(300);
        const int result = QCoreApplication::exec();
        QCOMPARE(result, ends ? 0 : 1);
        QCOMPARE(main->isVisible(), !ends);
        QVERIFY(options->isVisible());
    }

    // A long run goes in slices: the loop answers in between, a second
    // extraction follows the first, and the cells end as one run in one go
    // would leave them.
    void longRunAnswersAndKeepsOrder() {
        using namespace zendrilo::fixtures;
        QTemporaryDir dir;
        // 6000 icons keep the run going long enough to save, open a dialog and queue a second file
        // while it works.
        const QString large = library(dir, QStringLiteral("grosse.dll"), 6000);
        const QString small = library(dir, QStringLiteral("kleine.dll"), 3);
        const int before = filledCells();
        // The grid shows the icons as they come, not only at the end.
        int paintsWhileRunning = 0;
        EventWatch paints(main->StringGrid1->viewport(), [&](QEvent* event) {
            // Adds 1 for a paint during the run and 0 for anything else; paints after its end
            // don't count.
            paintsWhileRunning += event->type() == QEvent::Paint && main->extracting();
        });
        main->extractFiles({QFile::encodeName(large)});
        // extractFiles returns with the work still ahead; the icons arrive while the event loop
        // runs.
        QVERIFY(main->extracting());
        QCOMPARE(main->cursor().shape(), Qt::BusyCursor);

        // "Speichern" saves the cell chosen when it was asked for, however
        // far the run moves the current cell while its dialog is open.
        CellGrid* grid = main->StringGrid1;
        const int columns = grid->columnCount();
        // The cell chosen next must already hold an icon, or there would be no object to read from
        // it.
        QTRY_VERIFY(filledCells() > before);
        // Cells are numbered row by row. With 305 filled and 5 columns, the first new icon is
        // number 305, at column 0 and row 61.
        grid->setCurrentCell(before % columns, before / columns);
        const QByteArray chosenIcon =
            grid->object<IconObject>(before % columns, before / columns)->fileImage();
        // Holds the save dialog open until the run has placed at least one more icon. Without that
        // wait the current cell might not have moved, and the test would show nothing.
        duringDialog = [this] {
            const int filled = filledCells();
            QTRY_VERIFY(filledCells() > filled);
        };
        chosenFile = dir.filePath(QStringLiteral("waehrenddessen.ico"));
        main->Iconspeichern1Click();
        // Taken off before the next dialog, which would otherwise wait for progress as well.
        duringDialog = {};
        QCOMPARE(fixtures::fileBytes(chosenFile), chosenIcon);
        chosenFile = small;
        int filledWhenAnswered = -1;
        // Queued before the second extraction is asked for. If the loop is free during the run,
        // this notes a count below the first file's full 6000; if the run blocked it, the count
        // would already be complete.
        QTimer::singleShot(0, main, [&] { filledWhenAnswered = filledCells(); });
        main->Extrahieren1Click();
        QTRY_VERIFY(filledWhenAnswered >= 0);
        QVERIFY(filledWhenAnswered < before + 6000);
        // QTRY_VERIFY gives up after five seconds by default, too short a limit to rely on for
        // 6003 icons.
        QTRY_VERIFY_WITH_TIMEOUT(!main->extracting(), 120000);
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
        QVERIFY2(paintsWhileRunning >= 2, qPrintable(QString::number(paintsWhileRunning)));
        // Guards against a run that switches the grid's painting off and doesn't switch it back
        // on.
        QVERIFY(main->StringGrid1->updatesEnabled());

        QCOMPARE(filledCells(), before + 6003);
        // Builds the reference by reading both files straight through in the order they were asked
        // for; returning true goes on to the next icon.
        QList<Icon> inOneGo;
        for (const QString& file : {large, small})
            forEachIcon(zendrilo::nativePathOf(file), [&](quint16, Icon icon) {
                inOneGo.append(std::move(icon));
                return true;
            });
        for (int n = 0; n < 6003; ++n) {
            const int cell = before + n;
            const auto* object = grid->object<IconObject>(cell % columns, cell / columns);
            QVERIFY(object);
            // The icons of the large file differ in colour, so a swapped, lost or doubled one
            // shows. The three of the small file repeat its first colours; the captions below tell
            // those apart.
            QCOMPARE(toImage(object->icon().colour), toImage(inOneGo[n].colour));
        }
        const auto caption = [&](int n) {
            return grid->text((before + n) % columns, (before + n) / columns);
        };
        QCOMPARE(caption(5999), QStringLiteral("grosse.dll Icon 5999"));
        QCOMPARE(caption(6000), QStringLiteral("kleine.dll Icon 0"));
        QCOMPARE(caption(6002), QStringLiteral("kleine.dll Icon 2"));
        QCOMPARE(grid->text(grid->currentColumn(), grid->currentRow()), caption(6002));
    }

    // When the system starts no thread to open a file in, the window opens
    // it itself: the run still ends, and with its icons.
    void refusedThreadOpensOnTheWindowsThread() {
        QTemporaryDir dir;
        const QString file = library(dir, QStringLiteral("ohne-faden.dll"), 3);
        const int before = filledCells();
        // The old limit is kept whole. Only the soft limit is lowered further down, and a process
        // may raise that again up to the unchanged hard limit.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        // Room for small allocations, none for a thread's stack.
        const long pageSize = sysconf(_SC_PAGESIZE);
        QFile statm(QStringLiteral("/proc/self/statm"));
        QVERIFY(statm.open(QIODevice::ReadOnly));
        // The first number in statm is the size of the address space in pages. 50000 pages of 4096
        // bytes are 204800000 bytes, and the limit goes 4 MiB above that.
        const rlim_t used = rlim_t(statm.readLine().split(' ').value(0).toULongLong()) * pageSize;
        rlimit tight = old;
        tight.rlim_cur = used + 4 * 1024 * 1024;
        QCOMPARE(setrlimit(RLIMIT_AS, &tight), 0);
        // Threads that have ended leave their stacks to be used again, so
        // park threads on them until the system refuses one.
        std::promise<void> release;
        // A shared future can be copied, so each parked thread waits on a copy of its own and one
        // set_value wakes them all.
        const std::shared_future<void> released = release.get_future().share();
        std::vector<std::thread> parked;
        // Room for all 64 is taken in advance, as a vector that had to grow under the tight limit
        // could itself run out of memory.
        parked.reserve(64);
        bool threadRefused = false;
        while (!threadRefused && parked.size() < 64) {
            try {
                // std::thread reports a refused start by throwing std::system_error, which ends
                // the search; after 64 threads it gives up without one.
                parked.emplace_back([released] { released.wait(); });
            } catch (const std::system_error&) {
                threadRefused = true;
            }
        }
        // The extraction must start while the limit still holds and the parked threads occupy
        // their stacks, or it would get its thread after all.
        if (threadRefused)
            main->extractFiles({QFile::encodeName(file)});
        // Nothing is checked until the limit is back and the threads are joined. A failed check
        // returns at once, and destroying a vector of threads still running would end the whole
        // program.
        const int restored = setrlimit(RLIMIT_AS, &old);
        release.set_value();
        for (std::thread& thread : parked)
            thread.join();
        QCOMPARE(restored, 0);
        QVERIFY2(threadRefused, "the address space limit left room for a thread");
        QTRY_VERIFY(!main->extracting());
        QCOMPARE(filledCells(), before + 3);
        QCOMPARE(main->cursor().shape(), Qt::ArrowCursor);
    }

    // "Beenden" during a run ends the loop at once; the windows go with the
    // run still unfinished (cleanupTestCase), which must be clean.
    void endingDuringARun() {
        QTemporaryDir dir;
        main->extractFiles({QFile::encodeName(library(dir, QStringLiteral("lang.dll"), 6000))});
        QTimer::singleShot(0, main, [this] { main->Beenden1Click(); });
        QTimer stuck;
        // A way out if ending fails: after a minute the loop stops with 1, and the comparison
        // below fails instead of hanging.
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(60000);
        QCOMPARE(QCoreApplication::exec(), 0);
        // Shows that the loop ended during the run and not because the run was over first.
        QVERIFY(main->extracting());
        QVERIFY(!main->isVisible());
    }

private:
    // A library of count 16 x 16 icons, each of its own colour, written to
    // dir.
    static QString library(const QTemporaryDir& dir, const QString& name, int count) {
        using namespace zendrilo::fixtures;
        PeBuilder builder;
        QImage colour(16, 16, QImage::Format_RGB32);
        for (int i = 0; i < count; ++i) {
            // Red counts up and green takes the carry, so colours repeat only after 65536 icons:
            // number 300 gets red 44 and green 1, number 5999 red 111 and green 23.
            colour.fill(qRgb(i % 256, i / 256, 128));
            builder.addIcon(numbered(quint16(i + 1)), {dib(colour, QImage(), 24)});
        }
        const QString path = dir.filePath(name);
        // A failed write gives a null path. The file lasts as long as dir, which the caller has to
        // keep until the extraction is done.
        return writeFileBytes(path, builder.build()) ? path : QString();
    }

    // Carries out one entry of the command table. A failed check in here returns to the caller and
    // marks the test as failed, but doesn't stop the caller's own code.
    void run(const QString& entry) {
        const QString name = entry.section(QLatin1Char(':'), 1);
        if (entry.startsWith(QLatin1String("menu:"))) {
            auto* action = main->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            action->trigger();
        } else if (entry.startsWith(QLatin1String("button:"))) {
            auto* button = main->findChild<TImageButton*>(name);
            QVERIFY2(button, qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(main->Label1->text(), TForm1::restingStatusText());
        } else if (entry.startsWith(QLatin1String("key:"))) {
            // Shortcuts answer in the active window, and another window may have been active
            // before.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            QTest::keySequence(main, QKeySequence(name));
        }
    }

    // Gives null for a name no secondary window has; the skipped first entry is the one cleanup
    // skips too.
    SecondaryWindow* secondary(const QString& name) const {
        for (QWidget* window : windowSet->creationOrder.mid(1))
            if (window->objectName() == name)
                return static_cast<SecondaryWindow*>(window);
        return nullptr;
    }

    // The main window's client area and menu bar. Blanked: the clock, which
    // ticks on, and the grid, whose current cell shows whether the window
    // is the active one.
    QImage mainWindowLook() const {
        // grab has the widget paint itself, so a window lying on top of it doesn't show in the
        // picture.
        QImage image = main->grab().toImage();
        QPainter painter(&image);
        for (const QWidget* moving :
             {static_cast<QWidget*>(main->Labelzeit), static_cast<QWidget*>(main->StringGrid1)}) {
            const QRect area(moving->mapTo(main, QPoint()), moving->size());
            // Blanks 2 pixels more at the left, top and bottom and 40 more at the right: an area
            // 60 wide from x = 100 is covered from 98 over a width of 102.
            painter.fillRect(area.adjusted(-2, -2, 40, 2), Qt::black);
        }
        return image;
    }

    // Mouse and keys through the main window's platform window, where the
    // window system delivers them.
    void send(const QString& input) {
        // Unlike run, which triggers actions and clicks widgets directly, this goes through the
        // QWindow, so that a blocked main window gets the chance to refuse.
        QWindow* window = main->windowHandle();
        const QString kind = input.section(QLatin1Char(':'), 0, 0);
        const QString name = input.section(QLatin1Char(':'), 1);
        if (kind == "key") {
            // While the window is blocked, the key is sent without activating it first, as the
            // secondary window is meant to keep the focus.
            if (!SecondaryWindow::mainWindowBlocked(main)) {
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
            }
            QTest::keySequence(window, QKeySequence(name));
            return;
        }
        auto* target = main->findChild<QWidget*>(name);
        QVERIFY2(target, qPrintable(name));
        // A point 10 pixels inside the target, in the main window's coordinates, which the
        // platform window uses as well.
        const QPoint at = target->mapTo(main, QPoint(10, 10));
        if (kind == "right") {
            QTest::mousePress(window, Qt::RightButton, {}, at);
            QTest::mouseRelease(window, Qt::RightButton, {}, at);
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
    }

    // The double plays the user. It notes the title and the status text, lets duringDialog act,
    // and only then reads chosenFile: empty means cancelled, otherwise it is the file picked.
    void installDialogRunner() {
        setFileDialogDouble([this](FileDialog& dialog) {
            dialogs.append(dialog.Title);
            // The status line while the dialog is on screen.
            statusDuringDialog = main->Label1->text();
            if (duringDialog)
                duringDialog();
            if (chosenFile.isEmpty())
                return false;
            dialog.FileName = chosenFile;
            return true;
        });
    }

    // Goes through all the cells instead of trusting the current one, so it also holds in the
    // middle of a run and after the current cell was moved.
    int filledCells() const {
        int filled = 0;
        const CellGrid* grid = main->StringGrid1;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                filled += grid->hasObject(column, row) ? 1 : 0;
        return filled;
    }

    // Belongs to windowSet and is valid from initTestCase to cleanupTestCase.
    TForm1* main = nullptr;
    // What the next dialog answers; it stays set until it is changed or init clears it, so two
    // dialogs in one test get the same file.
    QString chosenFile;
    QString statusDuringDialog;
    // What the user does while a dialog is open.
    std::function<void()> duringDialog;
    // What the doubles recorded since init, in the order of the calls.
    QStringList dialogs;
    QList<ShellCall> shellCalls;
    QStringList errors;
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
