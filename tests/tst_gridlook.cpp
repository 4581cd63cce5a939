/*
 * Checks that a grid colour scheme behaves the same in the menu, in the painted pixels and in the
 * settings file. The tests build a real TForm1 over a SettingsStore, trigger its menu items, then
 * compare the checked items, the colours grabbed from the grid and the values parsed back from the
 * file. Before a test runs, init() points XDG_CONFIG_HOME at a fresh temporary folder, so this has
 * to happen before the form is built. Error boxes are diverted into a list, so a test can demand
 * an exact set of messages or none.
 */
#include "app/mainwindow.h"
#include "controls/cellgrid.h"
#include "controls/menuskin.h"
#include "fixtures/testfiles.h"
#include "platform/desktop/errorbox.h"
#include "platform/io/registry.h"
#include "platform/io/registryformat.h"
#include "settings/gridlook.h"
#include "settings/settingsstore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;

namespace {

const QByteArray fileHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray configSection = "[HKEY_CURRENT_USER\\Software\\Quorvant\\Config]\n";

// Composes the whole file from header, section line and the given lines, so lines must be complete
// entries of this one section, each with its own line end.
bool storeValues(const QByteArray& lines) {
    return fixtures::writeFileBytes(registryLocation(), fileHeader + configSection + lines);
}

// "name=text" for every value of the settings key, in stored order.
QStringList storedValues() {
    // A file that doesn't parse, a missing key and a key without values give the same empty list,
    // so an empty result says only that no value can be read there.
    const std::optional<regfile::Key> tree =
        regfile::parse(fixtures::fileBytes(registryLocation()));
    const regfile::Key* config =
        tree ? tree->find({"HKEY_CURRENT_USER", "Software", "Quorvant", "Config"}) : nullptr;
    QStringList values;
    if (config)
        for (const regfile::Value& value : config->values)
            values.append(value.name + '=' + registryStringText(value.data));
    return values;
}

// Returns a list rather than one name so that two items checked at once, or none, show up as a
// mismatch.
QStringList checkedSchemes(const TForm1& form) {
    QStringList checked;
    for (const QAction* item : form.schemeItems)
        if (item->isChecked())
            checked.append(item->objectName());
    return checked;
}

// Pixels of the empty grid's cell (1, 1) and the part right of the last
// column, and how near a caption drawn in cell (2, 1) comes to its colour
// (the largest channel difference of its nearest pixel; text is smoothed).
struct DrawnGrid {
    QRgb cell;
    QRgb beyondColumns;
    int captionDistance;
};

// The largest difference decides, not the sum: (216, 233, 236) against black gives 236.
int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

DrawnGrid drawn(CellGrid& grid, QRgb captionColour) {
    grid.setText(2, 1, QStringLiteral("Probe Icon 0"));
    // A fixed 32-bit format makes pixel() return plain RGB whatever format the grab had. The
    // caption is still set at this point and is taken out right after, so the grid is left empty
    // again.
    const QImage image = grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grid.setText(2, 1, QString());
    const QRect cell = grid.cellRect(1, 1);
    const QRect captionCell = grid.cellRect(2, 1);
    // right() is the last pixel inside the column, so adding 2 leaves one pixel between the column
    // and the sample.
    const int beyond = grid.cellRect(grid.columnCount() - 1, 0).right() + 2;
    // Starts at the largest possible difference, so the loop can only lower it; a caption cell
    // without pixels would stay at 255 and miss the limit the tests set.
    int captionDistance = 255;
    for (int y = captionCell.top(); y <= captionCell.bottom(); ++y)
        for (int x = captionCell.left(); x <= captionCell.right(); ++x)
            captionDistance = std::min(captionDistance, distance(image.pixel(x, y), captionColour));
    // The masks drop the alpha byte, which is why the tests mask the expected colour too. The
    // width check keeps pixel() inside the image.
    return {image.pixel(cell.center()) & 0xffffffu,
            beyond < image.width() ? image.pixel(beyond, cell.center().y()) & 0xffffffu : 0u,
            captionDistance};
}

} // namespace

class GridLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The double captures this, so cleanupTestCase() has to take it out before the object
        // goes.
        setErrorBoxDouble([this](const QString& text) { boxes.append(text); });
    }
    void cleanupTestCase() { setErrorBoxDouble({}); }
    // Qt Test calls this before each data row as well, so rows share neither messages nor a
    // settings file.
    void init() {
        boxes.clear();
        folder.emplace();
        QVERIFY(folder->isValid());
        qputenv("XDG_CONFIG_HOME", (folder->path() + "/.config").toLocal8Bit());
    }
    // Destroying the QTemporaryDir deletes the folder with the settings file in it.
    void cleanup() { folder.reset(); }

    void colourMenu() {
        TForm1 form(store);
        QCOMPARE(form.PopupMenu8->actions().size(), 1);
        QCOMPARE(form.PopupMenu8->actions().front()->text(), QStringLiteral("&Gitterfarbe"));
        QStringList captions;
        for (QAction* item : form.Gitterfarbe1->actions()) {
            QVERIFY(item->isCheckable());
            // Without an action group Qt doesn't keep the items exclusive; the tests below check
            // that just one stays checked.
            QVERIFY(!item->actionGroup());
            captions.append(item->text());
        }
        QCOMPARE(captions, (QStringList{"&Weiß", "&Schwarz", "Gr&au", "R&ot", "&Gelb", "&Blau",
                                        "G&rün", "&Violett"}));
        QCOMPARE(form.Gitterfarbe1->style(), static_cast<QStyle*>(MenuSkin::instance()));
        QCOMPARE(form.Gitterfarbe1->font().family(), QStringLiteral("Tahoma"));
    }

    // Chosen from a start with no scheme checked, each item paints its
    // colours, is the one checked and stores its word; chosen again after
    // the settings were removed it writes nothing.
    void choosingAScheme_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<QRgb>("caption");
        QTest::addColumn<QString>("word");
        QTest::newRow("Weiß") << "Wei1" << qRgb(255, 255, 255) << qRgb(0, 0, 0) << "Weiss";
        QTest::newRow("Schwarz") << "Schwarz1" << qRgb(0, 0, 0) << qRgb(255, 255, 255) << "Schwarz";
        QTest::newRow("Grau") << "Grau1" << qRgb(216, 233, 236) << qRgb(0, 0, 0) << "Grau";
        QTest::newRow("Rot") << "Rot1" << qRgb(255, 0, 0) << qRgb(255, 255, 255) << "Rot";
        QTest::newRow("Gelb") << "Gelb1" << qRgb(255, 255, 0) << qRgb(0, 0, 0) << "Gelb";
        QTest::newRow("Blau") << "Blau1" << qRgb(0, 153, 255) << qRgb(255, 255, 255) << "Blau";
        QTest::newRow("Grün") << "Grn1" << qRgb(0, 204, 51) << qRgb(0, 0, 0) << "Gruen";
        QTest::newRow("Violett") << "Violett1" << qRgb(102, 0, 102) << qRgb(255, 255, 255)
                                 << "Violett";
    }
    void choosingAScheme() {
        QFETCH(QString, item);
        QFETCH(QRgb, background);
        QFETCH(QRgb, caption);
        QFETCH(QString, word);
        // A word that belongs to no scheme leaves the menu without a check mark, so the mark seen
        // later must come from the trigger.
        QVERIFY(storeValues("\"Farbe\"=\"Unbekannt\"\n"));
        TForm1 form(store);
        QVERIFY(checkedSchemes(form).isEmpty());

        form.findChild<QAction*>(item)->trigger();
        const DrawnGrid grid = drawn(*form.StringGrid1, caption);
        QCOMPARE(grid.cell, background & 0xffffffu);
        QCOMPARE(grid.beyondColumns, background & 0xffffffu);
        // Smoothing may blend every text pixel with the background, hence a limit instead of
        // equality: for a black caption a nearest pixel of (40, 30, 20) has distance 40 and
        // passes.
        QVERIFY2(grid.captionDistance <= 48, qPrintable(QString::number(grid.captionDistance)));
        QCOMPARE(checkedSchemes(form), QStringList{item});
        QCOMPARE(storedValues(), QStringList{"Farbe=" + word});

        store.RemoveSettings();
        // Triggering a checked, ungrouped item makes Qt uncheck it first, so this also shows that
        // choosing the current scheme again keeps its mark.
        form.findChild<QAction*>(item)->trigger();
        QCOMPARE(checkedSchemes(form), QStringList{item});
        QCOMPARE(storedValues(), QStringList());
        QVERIFY(boxes.isEmpty());
    }

    // What the start makes of the stored word; it writes nothing back.
    void restoreAtStart_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("checked"); // empty: none, layout colours
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("nothing stored") << QByteArray() << "Wei1" << QStringList();
        QTest::newRow("empty text") << QByteArray("\"Farbe\"=\"\"\n") << "Wei1" << QStringList();
        // One row per entry of gridSchemes, so a scheme added there is covered without a change
        // here.
        for (const GridScheme& scheme : gridSchemes)
            QTest::newRow(scheme.word) << QByteArray("\"Farbe\"=\"") + scheme.word + "\"\n"
                                       << scheme.item << QStringList();
        // These near misses show that the word has to match exactly, in case, spelling and blanks.
        QTest::newRow("lower case") << QByteArray("\"Farbe\"=\"gruen\"\n") << "" << QStringList();
        QTest::newRow("umlaut form") << QByteArray("\"Farbe\"=\"Grün\"\n") << "" << QStringList();
        QTest::newRow("sharp s form") << QByteArray("\"Farbe\"=\"Weiß\"\n") << "" << QStringList();
        QTest::newRow("trailing blank")
            << QByteArray("\"Farbe\"=\"Rot \"\n") << "" << QStringList();
        QTest::newRow("garbage") << QByteArray("\"Farbe\"=\"x1!\"\n") << "" << QStringList();
        QTest::newRow("not a string") << QByteArray("\"Farbe\"=dword:00000006\n") << ""
                                      << QStringList{"Invalid data type for 'Farbe'"};
    }
    void restoreAtStart() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, checked);
        QFETCH(QStringList, errors);
        if (!stored.isEmpty())
            QVERIFY(storeValues(stored));
        // Taken before the form exists, so that anything its start writes makes the comparison at
        // the end fail.
        const QByteArray before = fixtures::fileBytes(registryLocation());

        TForm1 form(store);
        QCOMPARE(boxes, errors);
        QCOMPARE(checkedSchemes(form), checked.isEmpty() ? QStringList() : QStringList{checked});
        // White with black text stays the expectation when no scheme is to be checked; otherwise
        // the loop replaces both colours with those of the named scheme.
        QRgb background = qRgb(255, 255, 255);
        QRgb caption = qRgb(0, 0, 0);
        for (const GridScheme& scheme : gridSchemes)
            if (checked == QLatin1String(scheme.item)) {
                background = scheme.background;
                caption = scheme.captionColour;
            }
        const DrawnGrid grid = drawn(*form.StringGrid1, caption);
        QCOMPARE(grid.cell, background & 0xffffffu);
        QVERIFY2(grid.captionDistance <= 48, qPrintable(QString::number(grid.captionDistance)));
        if (!stored.isEmpty())
            QCOMPARE(fixtures::fileBytes(registryLocation()), before);
    }

private:
    // Optional, so that init() can replace the folder and cleanup() can delete it while the test
    // object lives on.
    std::optional<QTemporaryDir> folder;
    SettingsStore store;
    QStringList boxes;
};

QTEST_MAIN(GridLookTest)
#include "tst_gridlook.moc"
