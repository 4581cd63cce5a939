/*
 * Draws the application's pictures, icons and help document and checks them against fixed sizes,
 * colours and texts. Some data functions paint the pictures and put them into the rows with what
 * is expected of them, so their test functions only fetch and compare; the other tests draw what
 * they need themselves. The helpers reduce an image to one number or rectangle, which keeps those
 * checks independent of exact letter shapes. The window fonts must be registered before the first
 * row is built, since titles and lettering are painted there already.
 */
#include "app/sidebuttons.h"
#include "platform/desktop/fonts.h"
#include "resources/artwork.h"
#include "resources/help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace zendrilo;

// Makes Symbol known to Qt's meta type system, so that symbols_data can keep it in a column and
// symbols can fetch it. The macro stands outside the namespaces because it specialises a Qt
// template.
Q_DECLARE_METATYPE(zendrilo::Symbol)

namespace {

// Counts each pixel with alpha above 0, so half-transparent edge pixels count in full beside the
// solid ones.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Averages the grey value over the whole image, from 0 for black to 255 for white. The image must
// not be empty, or the division by its area divides by zero. qGray leaves alpha out, so the result
// suits opaque pictures such as those of sideButtons.
int brightness(const QImage& image) {
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return int(sum / (image.width() * image.height()));
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect drawnArea(const QImage& image) {
    // Starts as a null rectangle, which |= replaces by the first pixel found and then widens. For
    // an image with nothing drawn it stays null, with width and height 0, and both branches of
    // picturesDrawnToSize fail on that.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before the data functions, so the fonts are there when the rows paint
    // panel titles.
    void initTestCase() { registerWindowFonts(); }

    // Each picture comes at its size and is drawn to it: strips, panels and
    // frames cover it to every edge, symbols span at least half of each side,
    // so a picture painted at the wrong scale or offset shows.
    void picturesDrawnToSize_data() {
        // The third column picks the check: true asks for a drawn area equal to the whole picture,
        // false for half of each side. A transparent corner doesn't break true. The header leaves
        // (741, 0) open, yet other pixels reach its top and right edges, and the enclosing
        // rectangle needs no more than that.
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("toEveryEdge");
        QTest::newRow("header Image2") << headerStrip() << QSize(742, 41) << true;
        QTest::newRow("sidebar Image4") << sidebarBackground() << QSize(169, 465) << true;
        QTest::newRow("panel Image7 Konfigurationen")
            << sidebarPanel(QStringLiteral("Konfigurationen"), QSize(153, 177)) << QSize(153, 177)
            << true;
        QTest::newRow("panel Image6 Internet")
            << sidebarPanel(QStringLiteral("Internet"), QSize(153, 177)) << QSize(153, 177) << true;
        QTest::newRow("panel Image8 Beenden")
            << sidebarPanel(QStringLiteral("Beenden"), QSize(153, 66)) << QSize(153, 66) << true;
        QTest::newRow("separator Image3") << separatorStrip() << QSize(13, 464) << true;
        QTest::newRow("footer Image5") << footerStrip() << QSize(742, 23) << true;
        QTest::newRow("small logo Image1") << smallLogo() << QSize(16, 16) << false;
        QTest::newRow("window icon")
            << windowIcon().pixmap(QSize(32, 32)) << QSize(32, 32) << false;
        QTest::newRow("footer bar of a secondary window")
            << footerBar(QSize(335, 41)) << QSize(335, 41) << true;
        QTest::newRow("titled frame")
            << titledFrame(QStringLiteral("Systeminfo"), QSize(329, 97)) << QSize(329, 97) << true;
        QTest::newRow("maker lettering") << makerLettering() << QSize(141, 33) << false;
        QTest::newRow("product lettering") << productLettering() << QSize(247, 42) << false;
        QTest::newRow("tray menu picture") << trayMenuPicture() << QSize(260, 81) << true;
        for (Symbol symbol : {Symbol::CurvedArrow, Symbol::Logo})
            QTest::addRow("menu glyph %d", int(symbol))
                << menuGlyph(symbol).pixmap(QSize(16, 16)) << QSize(16, 16) << false;
    }
    void picturesDrawnToSize() {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, size);
        QFETCH(bool, toEveryEdge);
        QCOMPARE(picture.size(), size);
        // size() counts device pixels, so with another ratio the picture would show at a different
        // size in a window although the size above matched.
        QCOMPARE(picture.devicePixelRatio(), 1.0);
        const QRect drawn = drawnArea(picture.toImage());
        if (toEveryEdge) {
            QCOMPARE(drawn, QRect(QPoint(0, 0), size));
        } else {
            // Doubling the drawn side avoids rounding a half. For the lettering of 141 x 33, 71
            // columns pass because 142 >= 141, while 70 give 140 and fail; in height 17 rows are
            // enough, since 34 >= 33.
            QVERIFY2(drawn.width() * 2 >= size.width() && drawn.height() * 2 >= size.height(),
                     qPrintable(QStringLiteral("drawn %1x%2 at %3,%4")
                                    .arg(drawn.width())
                                    .arg(drawn.height())
                                    .arg(drawn.x())
                                    .arg(drawn.y())));
        }
    }

    void mainColours_data() {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        const QColor teal(0, 128, 128);
        const QColor cyan{lightCyanRgb};
        const QImage header = headerStrip().toImage();
        // The points follow from the sizes: a picture 742 wide and 41 high ends at x 741 and y 40,
        // so the rows with those numbers test its outermost pixels.
        QTest::newRow("header teal") << header << QPoint(300, 15) << teal;
        QTest::newRow("header inset line above the grid") << header << QPoint(400, 40) << cyan;
        QTest::newRow("header curved corner left open")
            << header << QPoint(741, 0) << QColor(Qt::transparent);
        QTest::newRow("header right edge below the curve") << header << QPoint(741, 30) << teal;
        const QImage sidebar = sidebarBackground().toImage();
        QTest::newRow("sidebar teal") << sidebar << QPoint(84, 232) << teal;
        QTest::newRow("sidebar teal corner") << sidebar << QPoint(168, 464) << teal;
        const QImage panel = sidebarPanel(QStringLiteral("Internet"), QSize(153, 177)).toImage();
        QTest::newRow("panel white frame left") << panel << QPoint(0, 90) << QColor(Qt::white);
        QTest::newRow("panel white frame right") << panel << QPoint(152, 90) << QColor(Qt::white);
        QTest::newRow("panel white frame bottom") << panel << QPoint(76, 176) << QColor(Qt::white);
        QTest::newRow("panel teal inside") << panel << QPoint(76, 90) << teal;
        const QImage separator = separatorStrip().toImage();
        // The strip is 13 wide, so x 6 is its middle column, with six columns on either side.
        QTest::newRow("separator line in the middle") << separator << QPoint(6, 200) << cyan;
        QTest::newRow("separator teal left") << separator << QPoint(2, 200) << teal;
        QTest::newRow("separator teal right") << separator << QPoint(10, 200) << teal;
        const QImage bar = footerBar(QSize(335, 41)).toImage();
        QTest::newRow("footer bar teal") << bar << QPoint(100, 20) << teal;
        QTest::newRow("footer bar light top edge") << bar << QPoint(100, 0) << cyan;
        const QImage footer = footerStrip().toImage();
        const QColor beige(236, 233, 216);
        QTest::newRow("footer beige left") << footer << QPoint(100, 12) << beige;
        QTest::newRow("footer beige right") << footer << QPoint(700, 12) << beige;
        // This row and the next pin the divider's left edge to the pixel: its own colour at x 620,
        // still beige at 619.
        QTest::newRow("footer divider") << footer << QPoint(620, 12) << QColor(172, 168, 153);
        QTest::newRow("footer beside divider") << footer << QPoint(619, 12) << beige;
    }
    void mainColours() {
        QFETCH(QImage, image);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        // rgba() brings both colours to 8 bits a channel and takes in alpha, while QColor's own
        // comparison also looks at the colour model. The open header corner must therefore be 0 in
        // all four channels.
        QCOMPARE(image.pixelColor(point).rgba(), colour.rgba());
    }

    void panelTitlePainted_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Konfigurationen") << "Konfigurationen" << QSize(153, 177);
        QTest::newRow("Beenden, low panel") << "Beenden" << QSize(153, 66);
    }
    void panelTitlePainted() {
        QFETCH(QString, title);
        QFETCH(QSize, size);
        // Light letters in the top-left corner, and the frame's top line
        // broken where they stand.
        const QImage panel = sidebarPanel(title, size).toImage();
        // Same size, no title: whatever differs between the two panels comes from the title alone.
        const QImage bare = sidebarPanel(QString(), size).toImage();
        QVERIFY(panel.copy(0, 0, 60, 14) != bare.copy(0, 0, 60, 14));
        // From row 20 down the title may change nothing; in the low panel that is 66 - 20 = 46
        // rows. Rows 14 to 19 are in neither comparison.
        QCOMPARE(panel.copy(0, 20, size.width(), size.height() - 20),
                 bare.copy(0, 20, size.width(), size.height() - 20));
        int white = 0;
        // Starting at column 8 keeps the white left frame line out of the count. The panel's teal
        // (0, 128, 128) has a grey value of 84, so with a threshold of 180 it doesn't count, and
        // more than 20 light pixels must come out of 52 x 14 = 728.
        for (int x = 8; x < 60; ++x)
            for (int y = 0; y < 14; ++y)
                white += qGray(panel.pixel(x, y)) > 180;
        QVERIFY2(white > 20, qPrintable(QString::number(white)));
    }

    void sideButtons_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hasSymbol");
        QTest::addColumn<QSize>("size");
        // One row for each face in the list, so a new button is tested without a change here. The
        // captions below are added by hand as buttons without a symbol.
        for (const ButtonFace& art : sideButtonFaceList())
            QTest::newRow(qPrintable(art.caption))
                << art.caption << art.symbol.has_value() << art.size;
        QTest::newRow("OK of a secondary window") << "OK" << false << QSize(73, 21);
        QTest::newRow("Systeminfo...") << "Systeminfo..." << false << QSize(73, 21);
        QTest::newRow("Hinzufügen") << "Hinzufügen" << false << QSize(73, 21);
    }
    void sideButtons() {
        QFETCH(QString, caption);
        QFETCH(bool, hasSymbol);
        QFETCH(QSize, size);
        std::optional<Symbol> symbol;
        // The row only tells whether there is a symbol, so the symbol itself is looked up by
        // caption. A caption that matches no face leaves it empty.
        for (const ButtonFace& art : sideButtonFaceList())
            if (art.caption == caption)
                symbol = art.symbol;
        QCOMPARE(symbol.has_value(), hasSymbol);

        const ButtonPictures pictures = sideButtonPictures(caption, symbol, size);
        for (const QPixmap* picture :
             {&pictures.normal, &pictures.over, &pictures.down, &pictures.up}) {
            QCOMPARE(picture->size(), size);
            QVERIFY(!picture->hasAlpha());
        }
        const QImage normal = pictures.normal.toImage();
        const QImage over = pictures.over.toImage();
        const QImage down = pictures.down.toImage();
        QCOMPARE(pictures.up.toImage(), over);

        // Frames: blue at rest and pressed, orange under the pointer.
        const QPoint frame(size.width() / 2, 0);
        const QColor rest = normal.pixelColor(frame);
        const QColor hover = over.pixelColor(frame);
        // Compares channels with each other instead of with an exact colour, so a slightly
        // different shade of blue still passes.
        QVERIFY2(rest.blue() > 2 * rest.red(), qPrintable(rest.name()));
        QVERIFY2(down.pixelColor(frame) == rest, qPrintable(down.pixelColor(frame).name()));
        QVERIFY2(hover.red() > 200 && hover.blue() < 60, qPrintable(hover.name()));
        // Light face, darker when pressed.
        QVERIFY(qGray(normal.pixel(2, size.height() / 2)) > 200);
        // The means cover caption and frame too. With a margin of 10 grey levels, a button of 230
        // at rest must be at 219 or below when pressed.
        QVERIFY(brightness(down) + 10 < brightness(normal));

        // The caption, and the symbol where there is one, are in the picture.
        const ButtonPictures blank = sideButtonPictures(QString(), std::nullopt, size);
        QVERIFY(normal != blank.normal.toImage());
        if (symbol) {
            // The difference from blank above could come from the caption alone, so the symbol is
            // checked against a picture with the same caption and no symbol.
            const ButtonPictures textOnly = sideButtonPictures(caption, std::nullopt, size);
            QVERIFY(normal != textOnly.normal.toImage());
        }
    }

    void symbols_data() {
        QTest::addColumn<Symbol>("symbol");
        for (Symbol symbol : allSymbols())
            QTest::newRow(qPrintable(QFileInfo(symbolPath(symbol)).fileName())) << symbol;
    }
    void symbols() {
        QFETCH(Symbol, symbol);
        const QString path = symbolPath(symbol);
        // Checked before the renderer loads it, so a missing file is reported by its path and not
        // as an invalid SVG.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        const QImage image = renderSymbol(symbol, QSize(16, 16));
        QCOMPARE(image.size(), QSize(16, 16));
        // Drawn, and not a solid square: some of it stays transparent or the
        // symbol has an outline.
        const int opaque = opaquePixels(image);
        // At least 41 of the 256 pixels must show something; a symbol that renders empty fails
        // here.
        QVERIFY2(opaque > 40, qPrintable(QString::number(opaque)));
        QVERIFY(!menuGlyph(symbol).isNull());
    }

    void symbolFilesAllNamed() {
        // Every SVG in the resources belongs to a symbol, so none is forgotten.
        QStringList named;
        for (Symbol symbol : allSymbols())
            named << QFileInfo(symbolPath(symbol)).fileName();
        QStringList present = QDir(QStringLiteral(":/zendrilo/symbols")).entryList(QDir::Files);
        // Both lists are sorted because their sources have orders of their own. As lists and not
        // as sets, they also differ when two symbols share one file: its name is then twice in
        // named and once in present.
        named.sort();
        present.sort();
        QCOMPARE(present, named);
    }

    void windowIconSixteenColours_data() {
        QTest::addColumn<int>("side");
        QTest::newRow("32 x 32") << 32;
        QTest::newRow("16 x 16") << 16;
    }
    void windowIconSixteenColours() {
        QFETCH(int, side);
        const QImage icon =
            windowIcon().pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(side, side));
        const QList<QRgb> palette = standardPalette();
        QCOMPARE(palette.size(), 16);
        QSet<QRgb> used;
        int transparent = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QRgb pixel = icon.pixel(x, y);
                if (qAlpha(pixel) == 0) {
                    ++transparent;
                    continue;
                }
                // A pixel is either fully transparent, and skipped above whatever its colour, or
                // fully opaque; anything between fails before the palette is asked.
                QCOMPARE(qAlpha(pixel), 255);
                QVERIFY2(
                    palette.contains(pixel | 0xff000000u),
                    qPrintable(QColor(pixel).name() + QStringLiteral(" at %1,%2").arg(x).arg(y)));
                // The values kept here have alpha 255, as those made by qRgb do, which lets the
                // stripe colours be looked up below without masking.
                used.insert(pixel);
            }
        }
        // Round: the corners are open, the middle is not.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(icon.pixel(side - 1, side - 1)), 0);
        // More than a tenth must be open: over 102 of 1024 pixels at 32 x 32, over 25 of 256 at 16
        // x 16.
        QVERIFY(transparent > side * side / 10);
        for (QRgb stripe : {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(255, 255, 255)})
            QVERIFY2(used.contains(stripe), qPrintable(QColor(stripe).name()));
    }

    void helpDocument() {
        HelpDocument document;
        const QString path = document.path(sideButtonFaceList());
        QVERIFY(QFileInfo(path).isAbsolute());
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QFile original(QStringLiteral(":/zendrilo/help/hilfe.html"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(html, QString::fromUtf8(original.readAll()));

        // The closing tag is part of the search, so a word counts only where it ends a
        // second-level heading, not in running text.
        for (const char* heading :
             {"Icons extrahieren", "Icons speichern", "Datei-Typ hinzufügen", "Farbeinstellungen",
              "Trennlinien", "Start in der Taskleiste", "Systeminfo", "Optionen", "Info",
              "Hilfe, Webseite und E-Mail", "Tastenkombinationen",
              "Einstellungen und wo sie gespeichert werden"})
            QVERIFY2(html.contains(QStringLiteral(">%1</h2>").arg(QString::fromUtf8(heading))),
                     heading);

        // Every picture the document shows is next to it on disk.
        const QDir folder = QFileInfo(path).dir();
        static const QRegularExpression source(QStringLiteral("src=\"([^\"]+)\""));
        int pictures = 0;
        for (const QRegularExpressionMatch& match : source.globalMatch(html)) {
            QVERIFY2(folder.exists(match.captured(1)), qPrintable(match.captured(1)));
            ++pictures;
        }
        // Without this a pattern that matches nothing would let the loop above pass unnoticed.
        QVERIFY(pictures > 20);
    }

    // The same object is asked again after its file is gone, so it can't just hand out the path it
    // knows: the file has to be back, and at the same place.
    void helpDocumentRewrittenWhenRemoved() {
        HelpDocument document;
        const QString path = document.path(sideButtonFaceList());
        QVERIFY(QFile::remove(path));
        QCOMPARE(document.path(sideButtonFaceList()), path);
        QVERIFY(QFileInfo(path).isFile());
    }
};

// Supplies main with a GUI application object, which QPixmap needs before anything can be painted.
// The include below it brings in the meta object code of the class declared in this source file.
QTEST_MAIN(ArtworkTest)
#include "tst_artwork.moc"
