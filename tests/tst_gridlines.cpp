/*
 * Runs the program's windows against a settings file in a temporary folder and checks the grid
 * lines by menu state, stored values, message boxes and drawn pixels. A test may first write the
 * file, then calls start(), which builds a new window set and waits for the start step, then sends
 * commands through run(). lineState() and storedValues() turn the outcome into short texts that
 * the data tables can spell out. Message boxes go to a double that records them in boxes, except
 * in the one test that looks at the real box.
 */
#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/imagebutton.h"
#include "fixtures/testfiles.h"
#include "icons/gridlinewindow.h"
#include "platform/desktop/errorbox.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace zendrilo;

namespace {

// Tests join this header, the section line and their own value lines to make a settings file,
// which must be written before start() reads it.
const QByteArray fileHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray configSection = "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n";
const QString refused = QStringLiteral("Der Wert muss zwischen 1 und 5 liegen");

// Reads the file again on each call, so the result is what has really been written and not what
// the windows hold in memory. It is empty when the content cannot be parsed.
std::optional<regfile::Key> storedTree() {
    return regfile::parse(fixtures::fileBytes(registryLocation()));
}

// "name=text" for every value of the settings key; values of another type
// than a string carry its number.
QStringList storedValues() {
    // An unreadable tree and a missing key both give an empty list; a test that must tell them
    // apart looks at storedTree() itself.
    const std::optional<regfile::Key> tree = storedTree();
    const regfile::Key* config =
        tree ? tree->find({"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"}) : nullptr;
    QStringList values;
    if (!config)
        return values;
    for (const regfile::Value& value : config->values) {
        QString text = value.name + '=';
        // Only plain strings show their text. An expandable string would appear as "type 2", which
        // is how a row expecting "Gitter=3" proves that the value was rewritten as a plain string.
        if (value.type == RegType::Sz)
            text += registryStringText(value.data);
        else
            text += "type " + QString::number(quint32(value.type));
        values.append(text);
    }
    return values;
}

} // namespace

// The grid lines from start to exit, through the real windows: the start
// step, the grid-line menu and the input window.
class GridLinesTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() { useBoxDouble(); }
    void cleanupTestCase() { setErrorBoxDouble({}); }
    // A new folder for each data row keeps stored values from leaking into the next. The variable
    // has to be set before start() creates the windows and their settings.
    void init() {
        boxes.clear();
        folder.emplace();
        QVERIFY(folder->isValid());
        qputenv("XDG_CONFIG_HOME", (folder->path() + "/.config").toLocal8Bit());
    }
    void cleanup() {
        // The windows go before the folder, so their settings location still exists while they are
        // destroyed.
        windowSet.reset();
        folder.reset();
    }

    void startStep_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("after");
        // Line width 0, the Nein item checked, the width command disabled, the input field
        // enabled. The text ends at the equals sign so that a row can add what the field holds.
        const QString off = "0 Nein Breite:off Editgrid:on=";
        QTest::newRow("nothing stored") << QByteArray() << off << QStringList() << QStringList();
        QTest::newRow("empty") << QByteArray("\"Gitter\"=\"\"") << off << QStringList()
                               << QStringList{"Gitter="};
        // A valid digit gives the width, the checked Ja item and the field text alike; for "3" the
        // state reads "3 Ja Breite:on Editgrid:on=3".
        for (const char* digit : {"1", "2", "3", "4", "5"})
            QTest::newRow(digit) << QByteArray("\"Gitter\"=\"") + digit + '"'
                                 << QString("%1 Ja Breite:on Editgrid:on=%1").arg(digit)
                                 << QStringList() << QStringList{QString("Gitter=") + digit};
        // The write-back turns it into a plain string.
        QTest::newRow("3 as expandable string")
            << QByteArray("\"Gitter\"=hex(2):33,00,00,00") << "3 Ja Breite:on Editgrid:on=3"
            << QStringList() << QStringList{"Gitter=3"};
        // A digit outside 1 to 5 brings the message and puts 1 in the field, but the lines stay
        // off and the stored value is left as it was.
        QTest::newRow("0") << QByteArray("\"Gitter\"=\"0\"") << off + "1" << QStringList{refused}
                           << QStringList{"Gitter=0"};
        QTest::newRow("9") << QByteArray("\"Gitter\"=\"9\"") << off + "1" << QStringList{refused}
                           << QStringList{"Gitter=9"};
        // Text that is not a digit is shown in the field without a message, and no lines are
        // switched on.
        QTest::newRow("letter") << QByteArray("\"Gitter\"=\"x\"") << off + "x" << QStringList()
                                << QStringList{"Gitter=x"};
        // Text put in by the start step is not cut to one character, unlike typed text, and 12 is
        // not reported as out of range.
        QTest::newRow("two digits kept whole") << QByteArray("\"Gitter\"=\"12\"") << off + "12"
                                               << QStringList() << QStringList{"Gitter=12"};
        // A value of the wrong type is reported by name, the field falls back to 1, and the stored
        // number keeps its type.
        QTest::newRow("dword") << QByteArray("\"Gitter\"=dword:00000003") << off + "1"
                               << QStringList{"Invalid data type for 'Gitter'"}
                               << QStringList{"Gitter=type 4"};
    }
    void startStep() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, state);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, after);
        // For the row with nothing stored no file is written at all, so the start without any
        // settings is covered too.
        if (!stored.isEmpty())
            QVERIFY(fixtures::writeFileBytes(registryLocation(),
                                             fileHeader + configSection + stored + '\n'));
        start();
        QCOMPARE(lineState(), state);
        QCOMPARE(boxes, shown);
        QCOMPARE(storedValues(), after);
        // It ran once and left no window open.
        QTest::qWait(50);
        // The wait before this gives a start step that repeats itself time to add a second box.
        QCOMPARE(boxes, shown);
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
    }

    // From a start with nothing stored, what each sequence of commands
    // leaves: the menu, the field, the stored line width and the messages.
    void commands_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("gitter"); // empty: no value
        QTest::addColumn<int>("messages");
        // The state after switching on from nothing: width 1, and a field that is still empty,
        // because Ja does not fill it in.
        const QString on1 = "1 Ja Breite:on Editgrid:on=";
        QTest::newRow("Ja") << QStringList{"Ja"} << on1 << "1" << 0;
        // "set:4" changes the store behind the windows' back. Had the second Ja done anything, it
        // would have written 1 over the 4.
        QTest::newRow("Ja while on does nothing")
            << QStringList{"Ja", "set:4", "Ja"} << on1 << "4" << 0;
        QTest::newRow("Nein while off does nothing")
            << QStringList{"Nein"} << "0 Nein Breite:off Editgrid:on="
            << "" << 0;
        QTest::newRow("Nein after Ja")
            << QStringList{"Ja", "Nein"} << "0 Nein Breite:off Editgrid:off="
            << "" << 0;
        // Uses the same trick: the 4 written after the first Nein would be gone if the second one
        // removed the value again.
        QTest::newRow("Nein twice removes once")
            << QStringList{"Ja", "Nein", "set:4", "Nein"} << "0 Nein Breite:off Editgrid:off="
            << "4" << 0;
        QTest::newRow("Ja after Nein") << QStringList{"Ja", "Nein", "Ja"} << on1 << "1" << 0;
        // The action is disabled while the lines are off, and triggering a disabled action does
        // nothing, so no input window appears.
        QTest::newRow("Breite unreachable while off")
            << QStringList{"Breite"} << "0 Nein Breite:off Editgrid:on="
            << "" << 0;
        QTest::newRow("Breite opens the window with the empty field")
            << QStringList{"Ja", "Breite"} << on1 + " Eingabe"
            << "1" << 0;
        QTest::newRow("OK with the empty field")
            << QStringList{"Ja", "Breite", "OK"} << on1 << "1" << 0;
        QTest::newRow("OK with a digit")
            << QStringList{"Ja", "Breite", "type:4", "OK"} << "4 Ja Breite:on Editgrid:on=4"
            << "4" << 0;
        // Storing 3 beforehand tells "nothing written" from "1 written". The letter stays in the
        // field, while the width and the store keep their values.
        QTest::newRow("OK with a letter")
            << QStringList{"Ja", "set:3", "Breite", "type:b", "OK"} << on1 + "b"
            << "3" << 0;
        QTest::newRow("OK with a sign")
            << QStringList{"Ja", "set:3", "Breite", "type:-", "OK"} << on1 + "-"
            << "3" << 0;
        // The handler replaces the 7 with 1, which changes the text again; since 1 is valid, no
        // second message follows. Nothing is stored before OK.
        QTest::newRow("bad digit becomes 1, once")
            << QStringList{"Ja", "set:3", "Breite", "type:7"} << on1 + "1 Eingabe"
            << "3" << 1;
        // OK takes the corrected text, so the stored 3 becomes 1 without another message.
        QTest::newRow("OK after a bad digit")
            << QStringList{"Ja", "set:3", "Breite", "type:0", "OK"} << on1 + "1"
            << "1" << 1;
        // Of "45" the field accepts the 4 and ignores the 5, so OK sets width 4.
        QTest::newRow("one character typed at most")
            << QStringList{"Ja", "Breite", "type:45", "OK"} << "4 Ja Breite:on Editgrid:on=4"
            << "4" << 0;
        QTest::newRow("close box applies nothing")
            << QStringList{"Ja", "Breite", "type:4", "close"} << on1 + "4"
            << "1" << 0;
        // The window is hidden and not rebuilt, so the unapplied 4 is still in the field when it
        // opens again.
        QTest::newRow("field kept between openings")
            << QStringList{"Ja", "Breite", "type:4", "close", "Breite"} << on1 + "4 Eingabe"
            << "1" << 0;
    }
    void commands() {
        QFETCH(QStringList, commands);
        QFETCH(QString, state);
        QFETCH(QString, gitter);
        QFETCH(int, messages);
        start();
        for (const QString& command : commands)
            run(command);
        QCOMPARE(lineState(), state);
        QCOMPARE(storedValues(),
                 gitter.isEmpty() ? QStringList() : QStringList{"Gitter=" + gitter});
        // This list constructor repeats one text, so the comparison checks the number of messages
        // and their wording together.
        QCOMPARE(boxes, QStringList(messages, refused));
        // The main window must be blocked exactly while the input window is open, whichever
        // command came last.
        QCOMPARE(SecondaryWindow::mainWindowBlocked(main), form6->isVisible());
    }

    // "&Nein" takes the line width only; with the last value goes the
    // maker key, so nothing is left behind.
    void neinKeepsOtherSettings_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("after"); // empty: no maker key
        QTest::newRow("colour and tray stay")
            << QByteArray("\"Farbe\"=\"Rot\"\n\"Tray\"=\"Ja\"\n\"Gitter\"=\"3\"")
            << QStringList{"Farbe=Rot", "Tray=Ja"};
        QTest::newRow("last value") << QByteArray("\"Gitter\"=\"3\"") << QStringList();
    }
    void neinKeepsOtherSettings() {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, after);
        QVERIFY(fixtures::writeFileBytes(registryLocation(),
                                         fileHeader + configSection + stored + '\n'));
        start();
        run("Nein");
        // Nein disables the field but leaves its text, so the 3 from the start step is still
        // shown.
        QCOMPARE(lineState(), QStringLiteral("0 Nein Breite:off Editgrid:off=3"));
        QCOMPARE(storedValues(), after);
        const std::optional<regfile::Key> tree = storedTree();
        // Without this check, a file that no longer parses would look like a key that was removed.
        QVERIFY(tree);
        QCOMPARE(tree->find({"HKEY_CURRENT_USER", "Software", "Quorvant"}) != nullptr,
                 !after.isEmpty());
    }

    // Lines of width w in silver, w pixels wide, over the colour scheme.
    void linesDrawn_data() {
        QTest::addColumn<int>("width");
        for (int width = 1; width <= 5; ++width)
            QTest::addRow("%d", width) << width;
    }
    void linesDrawn() {
        QFETCH(int, width);
        // The green colour scheme gives the cells a colour that differs from the silver lines, so
        // the edges of a line can be found to the pixel.
        QVERIFY(fixtures::writeFileBytes(
            registryLocation(), fileHeader + configSection + "\"Farbe\"=\"Gruen\"\n\"Gitter\"=\"" +
                                    QByteArray::number(width) + "\"\n"));
        start();
        CellGrid* grid = main->StringGrid1;
        // The viewport is grabbed, not the whole grid, so that positions from cellRect() can be
        // used as they are. The format gives opaque pixels that compare equal to qRgb() values.
        const QImage image =
            grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb green = qRgb(0, 204, 51);
        const QRgb silver = qRgb(192, 192, 192);
        // Along the middle of cell (1, 1) across to cell (2, 1), and down to (1, 2).
        const QRect cell = grid->cellRect(1, 1);
        // The cell size is the same for all five widths: the rectangle leaves out the line, which
        // begins one pixel to the right of it.
        QCOMPARE(cell.size(), QSize(109, 61));
        const int y = cell.center().y();
        QCOMPARE(image.pixel(cell.right(), y), green);
        // For width 3 the pixels right + 1 to right + 3 must be silver and right + 4 green again.
        // Checking the green on both sides catches a line that is too wide or shifted as well as
        // one too thin.
        for (int x = cell.right() + 1; x <= cell.right() + width; ++x)
            QCOMPARE(image.pixel(x, y), silver);
        QCOMPARE(image.pixel(cell.right() + width + 1, y), green);
        const int x = cell.center().x();
        QCOMPARE(image.pixel(x, cell.bottom()), green);
        for (int row = cell.bottom() + 1; row <= cell.bottom() + width; ++row)
            QCOMPARE(image.pixel(x, row), silver);
        QCOMPARE(image.pixel(x, cell.bottom() + width + 1), green);
    }

    void inputWindowLayout() {
        start();
        run("Ja");
        run("Breite");
        QVERIFY(QTest::qWaitForWindowExposed(form6));
        QCOMPARE(form6->windowTitle(), QStringLiteral("Eingabe"));
        QCOMPARE(form6->size(), QSize(213, 137));
        QCOMPARE(form6->Label1->geometry(), QRect(8, 8, 181, 39));
        QVERIFY(form6->Label1->wordWrap());
        QCOMPARE(form6->Editgrid->geometry(), QRect(8, 56, 195, 21));
        QCOMPARE(form6->ImageButton1->geometry(), QRect(128, 112, 73, 21));
        // The window system hands over the focus some time after the window is shown, so this
        // check is retried.
        QTRY_COMPARE(QApplication::focusWidget(), form6->Editgrid);
    }

    // The refusal is a plain box: the application title, the text, one OK
    // and nothing drawn beside the text where an icon would stand.
    void refusedWidthBoxIsPlain() {
        start();
        run("Ja");
        run("Breite");
        QVERIFY(QTest::qWaitForWindowExposed(form6));
        setErrorBoxDouble({});
        // Puts the double back on every way out, also when one of the comparisons below fails and
        // leaves the function.
        const auto restore = qScopeGuard([this] { useBoxDouble(); });
        QString title;
        QString text;
        QStringList buttons;
        QImage picture;
        QRect textPlace;
        QTimer watch;
        QDeadlineTimer deadline(10000);
        // run("type:7") does not return while the real box is open, so this timer works from
        // inside the box's event loop. It looks every 10 ms, notes what the box shows and then
        // clicks OK, which lets the test go on.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (deadline.hasExpired() && modal && modal != box) {
                watch.stop();
                modal->close(); // some other box: close it, the checks below fail
            }
            if (!box || !box->isVisible())
                return;
            watch.stop();
            title = box->windowTitle();
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            // The label is found by the object name Qt gives it. Its position is mapped to the
            // box, because the picture taken below uses the box's coordinates.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            textPlace = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            picture = box->grab().toImage();
            box->button(QMessageBox::Ok)->click();
        });
        watch.start(10);
        run("type:7");
        QCOMPARE(title, QApplication::applicationName());
        QCOMPARE(text, refused);
        QCOMPARE(buttons, QStringList{"OK"});
        QCOMPARE(form6->Editgrid->text(), QStringLiteral("1"));
        QVERIFY(!picture.isNull());
        // The colour at the left edge, level with the text, serves as the background. Each pixel
        // left of the text that differs from it counts as something drawn, such as an icon.
        const QRgb face = picture.pixel(0, textPlace.top());
        int marked = 0;
        for (int y = 0; y < textPlace.bottom(); ++y)
            for (int x = 0; x < textPlace.left(); ++x)
                marked += picture.pixel(x, y) != face;
        // If the text began at the left edge there would be no strip to examine, and a count of
        // zero would prove nothing.
        QVERIFY(textPlace.left() > 0);
        QCOMPARE(marked, 0);
    }

private:
    void useBoxDouble() {
        // Like a modal box, the double runs the event loop while it is shown.
        setErrorBoxDouble([this](const QString& text) {
            boxes.append(text);
            QTest::qWait(50);
        });
    }

    // The program as it starts, up to the end of its grid-line start step.
    void start() {
        // Builds new windows each time, so main and form6 are fetched again and older pointers to
        // them are no longer valid.
        windowSet = std::make_unique<WindowSet>();
        main = windowSet->Form1;
        form6 = windowSet->Form6;
        QTRY_VERIFY(!main->Timer3->isActive());
    }

    void run(const QString& command) {
        // Takes everything after the first colon, so "type:45" gives "45"; a command without a
        // colon gives an empty text.
        const QString argument = command.section(':', 1);
        if (command == "Ja" || command == "Nein" || command == "Breite") {
            // The menu actions carry the command's name with a 1 behind it, as in Ja1. Going
            // through trigger() respects the enabled state, which a direct call of the handler
            // would skip.
            main->findChild<QAction*>(command + '1')->trigger();
        } else if (command == "OK") {
            QTest::mouseClick(form6->ImageButton1, Qt::LeftButton);
        } else if (command == "close") {
            form6->close();
        } else if (command.startsWith("set:")) {
            // Writes to the store alone; the menu, the field and the drawn width stay as they are.
            windowSet->settings.WriteSetting("Gitter", argument);
        } else if (command.startsWith("type:")) {
            QVERIFY(form6->isVisible());
            // The field keeps its text between openings and takes one character at most, so it
            // must be emptied before a new character can be typed.
            form6->Editgrid->selectAll();
            QTest::keyClick(form6->Editgrid, Qt::Key_Backspace);
            QTest::keyClicks(form6->Editgrid, argument);
        }
    }

    // "<width> <Ja|Nein> Breite:<on|off> Editgrid:<on|off>=<text>", and
    // " Eingabe" while the input window is open.
    QString lineState() const {
        // Both items are asked separately: if both were checked the text would be "JaNein", and
        // with neither it would be empty, so either case fails the comparison.
        QString checked;
        if (main->Ja1->isChecked())
            checked += "Ja";
        if (main->Nein1->isChecked())
            checked += "Nein";
        // The four texts go in through one arg() call, so a percent sign and digit in the field
        // would not be taken for a placeholder.
        QString state =
            QString("%1 %2 Breite:%3 Editgrid:%4=%5")
                .arg(main->StringGrid1->gridLineWidth())
                .arg(checked, main->Breite1->isEnabled() ? "on" : "off",
                     form6->Editgrid->isEnabled() ? "on" : "off", form6->Editgrid->text());
        if (form6->isVisible())
            state += " Eingabe";
        return state;
    }

    // Held as an optional so that init() can make a new folder for each run and cleanup() can
    // delete it.
    std::optional<QTemporaryDir> folder;
    QStringList boxes;
    TForm1* main = nullptr;
    TForm6* form6 = nullptr;
};

QTEST_MAIN(GridLinesTest)
#include "tst_gridlines.moc"
