#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "controls/iconimage.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/testfiles.h"
#include "icons/filetypewindow.h"
#include "icons/gridlinewindow.h"
#include "icons/icongrid.h"
#include "icons/iconobject.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"
#include "resources/artwork.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStaticText>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;

// Two screens side by side, as on a laptop at 200 % with a classic monitor
// beside it: the first, where windows open, has two device pixels per pixel.
namespace {

QScreen* screenOfScale(qreal scale) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == scale)
            return screen;
    return nullptr;
}

// Rows and columns holding anything but the background, in device pixels.
QRect ink(const QImage& image, QRgb background) {
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffffu) != (background & 0xffffffu))
                found |= QRect(x, y, 1, 1);
    return found;
}

// In device pixels, compared as such.
QImage grabbed(QWidget* widget) {
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// A window moves to a screen as a user drags it there.
void putOn(QWidget* window, QScreen* screen) {
    window->setScreen(screen);
    window->move(screen->geometry().topLeft() + QPoint(20, 20));
}

// A picture whose every pixel differs from its neighbours: drawn from an
// image of half its size, no two neighbours could differ.
QImage checkerboard(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

QImage flat(int side, QRgb colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class HighDensityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowSet> windows;
    // The names of the README's screenshots.
    const QHash<QString, QString> docsNames = {{"Info", "aboutwindow"},
                                               {"Form3", "systeminfo"},
                                               {"Form4", "filetypewindow"},
                                               {"Form6", "gridlinewindow"}};
    QScreen* dense = nullptr;
    QScreen* classic = nullptr;

private slots:
    void initTestCase() {
        dense = screenOfScale(2);
        classic = screenOfScale(1);
        QVERIFY2(dense && classic, "the test's screens are missing");
        setErrorBoxDouble([](const QString& text) { QFAIL(qPrintable(text)); });
        windows = std::make_unique<WindowSet>();
        QVERIFY(QTest::qWaitForWindowExposed(windows->Form1));
    }
    void cleanupTestCase() { windows.reset(); }

    // Every window at 200 %: every text label that shows its whole text at
    // 100 % does so at 200 %. With ZENDRILO_SCREENSHOTS set to a folder, each
    // window is saved there as the README shows it.
    void everyWindowWhole() {
        // The main window with icons of 32 and 64 pixels, as a user sees it.
        QTemporaryDir folder;
        QList<QByteArray> files;
        for (const Symbol symbol : allSymbols()) {
            const QString path = folder.filePath(QFileInfo(symbolPath(symbol)).baseName() + ".ico");
            QVERIFY(fixtures::writeFileBytes(
                path, fixtures::iconFile({fixtures::png(renderSymbol(symbol, QSize(32, 32))),
                                          fixtures::png(renderSymbol(symbol, QSize(64, 64)))})));
            files.append(QFile::encodeName(path));
        }
        windows->Form1->extractFiles(files);
        QTRY_VERIFY(!windows->Form1->extracting());
        windows->Form1->StringGrid1->setCurrentCell(0, 0);
        for (QWidget* window : windows->creationOrder.mid(1)) {
            auto* secondary = static_cast<SecondaryWindow*>(window);
            secondary->openWindow();
            QVERIFY(QTest::qWaitForWindowExposed(secondary));
            QCOMPARE(secondary->devicePixelRatioF(), 2.0);
            if (auto* tabs = secondary->findChild<QTabWidget*>()) {
                for (int page = 0; page < tabs->count(); ++page) {
                    tabs->setCurrentIndex(page);
                    checkLabels(secondary);
                    static const char* const pages[] = {"standard", "erweitert", "extras"};
                    save(QStringLiteral("options-") + pages[std::min(page, 2)], secondary);
                }
            } else {
                checkLabels(secondary);
                save(docsNames.value(secondary->objectName(), secondary->objectName()), secondary);
            }
            secondary->closeWindow();
        }
        checkLabels(windows->Form1);
        save(QStringLiteral("mainwindow"), windows->Form1);
    }

    // The status line in the window font: its ink twice as tall and wide at
    // 200 % as at 100 %, not the 100 % glyphs spaced apart; and back on the
    // classic screen it is the strike again, pixel for pixel.
    void statusLineDoublesItsInk() {
        TForm1* main = windows->Form1;
        QCOMPARE(main->screen(), dense);
        const QImage atTwo = grabbed(main->Label1);

        putOn(main, classic);
        QTRY_COMPARE(main->devicePixelRatioF(), 1.0);
        QCOMPARE(QFontInfo(main->Label1->font()).family(), QStringLiteral("MS Sans Serif"));
        const QImage atOne = grabbed(main->Label1);
        const QRect one = ink(atOne, atOne.pixel(0, 0));

        putOn(main, dense);
        QTRY_COMPARE(main->devicePixelRatioF(), 2.0);
        const QImage again = grabbed(main->Label1);
        QCOMPARE(again, atTwo);

        const QRect two = ink(atTwo, atTwo.pixel(0, 0));
        QCOMPARE(one.height(), 10);
        QVERIFY2(std::abs(two.height() - 2 * one.height()) <= 2,
                 qPrintable(
                     QStringLiteral("%1 px at 1, %2 px at 2").arg(one.height()).arg(two.height())));
        QVERIFY2(
            std::abs(two.width() - 2 * one.width()) <= one.width() / 10,
            qPrintable(QStringLiteral("%1 px at 1, %2 px at 2").arg(one.width()).arg(two.width())));
    }

    // A caption laid out as any text, and a ticking value the grid draws from
    // its cached glyphs: both exactly as the chosen font draws them.
    void gridTextInTheChosenFont_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("caption") << "Drücken.exe Icon 12";
        QTest::newRow("ticking value") << "12:34:56 ms 4096";
    }
    void gridTextInTheChosenFont() {
        QFETCH(QString, text);
        QWidget window;
        putOn(&window, dense);
        CellGrid* grid = createStringGrid1(&window);
        grid->move(0, 0);
        window.resize(grid->size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(grid->devicePixelRatioF(), 2.0);
        grid->setText(1, 1, text);
        // Twice: the second paint draws from what the first one cached.
        for (int paint = 0; paint < 2; ++paint) {
            const QImage image = grabbed(grid->viewport());
            const QRect cell = grid->cellRect(1, 1);
            const QImage drawn = image.copy(QRect(cell.topLeft() * 2, cell.size() * 2));

            const QFont chosen = fontForScale(grid->font(), 2);
            QVERIFY(QFontInfo(chosen).family() != QStringLiteral("MS Sans Serif"));
            QImage expected(cell.size() * 2, QImage::Format_RGB32);
            expected.setDevicePixelRatio(2);
            expected.fill(Qt::white);
            QPainter painter(&expected);
            painter.setFont(chosen);
            painter.setPen(Qt::black);
            painter.drawStaticText(QPoint(2, 2), QStaticText(text));
            painter.end();
            expected.setDevicePixelRatio(1);
            QCOMPARE(drawn, expected);
        }
    }

    // An icon with a 64-pixel image: at 200 % the cell shows that image pixel
    // for pixel, in the 32-pixel place; at 100 % the 32-pixel image as ever.
    void denseIconShowsItsOwnImage_data() {
        QTest::addColumn<QByteArray>("file");
        const auto images = [](const QList<int>& sides) {
            QList<QByteArray> stored;
            for (int side : sides)
                stored.append(fixtures::dib(
                    side == 64 ? checkerboard(64) : flat(side, qRgb(0, 160, 0)), QImage(), 32));
            return fixtures::iconFile(stored);
        };
        QTest::newRow("32 and 64") << images({32, 64});
        QTest::newRow("64 before 32") << images({64, 32});
        QTest::newRow("16 to 256") << images({16, 32, 48, 64, 128, 256});
        QTest::newRow("picture") << fixtures::picture(checkerboard(64), "png");
    }
    void denseIconShowsItsOwnImage() {
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dense.ico"));
        QVERIFY(fixtures::writeFileBytes(path, file));

        TForm1* main = windows->Form1;
        main->extractFiles({QFile::encodeName(path)});
        QTRY_VERIFY(!main->extracting());
        CellGrid* grid = main->StringGrid1;
        const int column = grid->currentColumn();
        const int row = grid->currentRow();
        const auto* object = grid->object<IconObject>(column, row);
        QVERIFY(object && object->denseIcon());
        QCOMPARE(toImage(object->icon().colour).size(), QSize(32, 32));
        QCOMPARE(toImage(object->denseIcon()->colour).size(), QSize(64, 64));

        const QPoint at = grid->cellRect(column, row).topLeft() + QPoint(56, 24);
        const QImage shown = grabbed(grid->viewport()).copy(QRect(at * 2, QSize(64, 64)));
        QCOMPARE(shown, checkerboard(64).convertToFormat(QImage::Format_RGB32));
    }
    void denseIconOnlyAboveOneHundredPercent() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dense.ico"));
        QVERIFY(fixtures::writeFileBytes(
            path, fixtures::iconFile({fixtures::dib(flat(32, qRgb(0, 160, 0)), QImage(), 32),
                                      fixtures::dib(checkerboard(64), QImage(), 32)})));
        QWidget window;
        putOn(&window, classic);
        CellGrid* grid = createStringGrid1(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(grid->devicePixelRatioF(), 1.0);
        ExtractionRun run = ExtractionRun::fromNativePath(zendrilo::nativePathOf(path));
        qint32 placed = 0;
        placeIcon(*grid, placed, QStringLiteral("dense.ico Icon 0"), run.icon(0).icon, {},
                  denseIcon(*grid, run, 0));
        const auto* object = grid->object<IconObject>(0, 0);
        QVERIFY(object);
        QVERIFY(!object->denseIcon());
        const QImage shown = grabbed(grid->viewport()).copy(QRect(56, 24, 32, 32));
        QCOMPARE(shown, flat(32, qRgb(0, 160, 0)).convertToFormat(QImage::Format_RGB32));
    }

private:
    // What each shown text label needs to show its whole text.
    static QHash<const QLabel*, QSize> needs(QWidget* window) {
        QHash<const QLabel*, QSize> sizes;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window) && !label->text().isEmpty())
                sizes.insert(label, label->wordWrap() ? QSize(label->width(),
                                                              label->heightForWidth(label->width()))
                                                      : label->sizeHint());
        return sizes;
    }
    static bool fits(const QLabel* label, QSize size) {
        return size.width() <= label->width() && size.height() <= label->height();
    }
    // A text that is whole at 100 % is whole at 200 %: the window is taken
    // to the classic screen and back.
    void checkLabels(QWidget* window) {
        putOn(window, classic);
        QTRY_COMPARE(window->devicePixelRatioF(), 1.0);
        QTRY_COMPARE(QFontInfo(window->font()).family(), QStringLiteral("MS Sans Serif"));
        const QHash<const QLabel*, QSize> atOne = needs(window);
        putOn(window, dense);
        QTRY_COMPARE(window->devicePixelRatioF(), 2.0);
        const QHash<const QLabel*, QSize> atTwo = needs(window);
        for (auto it = atTwo.begin(); it != atTwo.end(); ++it) {
            QVERIFY2(!fits(it.key(), atOne.value(it.key())) || fits(it.key(), it.value()),
                     qPrintable(QStringLiteral("%1 in %2: needs %3 x %4, has %5 x %6")
                                    .arg(it.key()->text(), window->objectName())
                                    .arg(it.value().width())
                                    .arg(it.value().height())
                                    .arg(it.key()->width())
                                    .arg(it.key()->height())));
        }
    }
    static void save(const QString& name, QWidget* window) {
        const QByteArray folder = qgetenv("ZENDRILO_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grab().save(QFile::decodeName(folder) + '/' + name + "-200.png");
    }
};

int main(int argc, char** argv) {
    // The offscreen platform makes its screens from a description file.
    QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) || file.write(R"({"screens": [
            {"name": "dense", "x": 0, "y": 0, "width": 2560, "height": 1600,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2},
            {"name": "classic", "x": 1280, "y": 0, "width": 1280, "height": 1024,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    QApplication app(argc, argv);
    registerWindowFonts();
    HighDensityTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdensity.moc"
