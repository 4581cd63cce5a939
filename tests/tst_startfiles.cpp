// The program started with files on its command line, on a real X server. Qt gets its own options
// ("-platform xcb") from the same command line; the files are extracted at start, in order.

#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "fixtures/iconfixtures.h"
#include "fixtures/realdisplay.h"
#include "fixtures/testfiles.h"
#include "icons/iconobject.h"
#include "platform/desktop/errorbox.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;
using namespace zendrilo::fixtures;

namespace {

QString skipReason;
QList<QByteArray> startFiles;

} // namespace

class StartFilesTest : public QObject {
    Q_OBJECT

private slots:
    void filesShownInOrder() {
        ZENDRILO_NEED_STARTED(skipReason);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // "-platform xcb" went to Qt; the rest are the files.
        QCOMPARE(startFiles.size(), 3);
        QStringList errors;
        setErrorBoxDouble([&errors](const QString& text) { errors.append(text); });
        std::unique_ptr<WindowSet> windowSet = startProgram(*qApp, startFiles);
        TForm1* main = windowSet->Form1;
        QVERIFY(QTest::qWaitForWindowExposed(main, 20000));
        QTRY_VERIFY(!main->extracting());
        const CellGrid* grid = main->StringGrid1;
        const QStringList expected{QStringLiteral("erstes.ico Icon 0"),
                                   QStringLiteral("-style Icon 0"),
                                   QStringLiteral("-style Icon 1")};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(grid->text(i, 0), expected[i]);
            QVERIFY(grid->object<IconObject>(i, 0));
        }
        QVERIFY(!grid->hasObject(3, 0));
        QCOMPARE(grid->currentColumn(), 2);
        // The filled cells are drawn: the icon's place differs from the
        // background in the first three cells, not in the fourth.
        const QImage shot = main->StringGrid1->viewport()->grab().toImage();
        const QColor background = grid->backgroundColour();
        for (int column = 0; column < 4; ++column) {
            const QRect place = grid->cellRect(column, 0).adjusted(56, 24, 0, 0);
            bool drawn = false;
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x)
                    drawn = drawn || shot.pixelColor(x, y) != background;
            if (column != 2) // the current cell is filled with the selection colour
                QCOMPARE(drawn, column < 3);
        }
        QVERIFY(errors.isEmpty());
        windowSet.reset();
    }
};

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("erstes.ico"));
    const QString none = dir.filePath(QStringLiteral("leer.txt"));
    const QString third = dir.filePath(QStringLiteral("-style"));
    PeBuilder pe;
    pe.addIcon(numbered(1), {dib(32, 32, 4)});
    pe.addIcon(numbered(2), {dib(32, 32, 24)});
    if (!writeFileBytes(first, iconFile({dib(32, 32, 8)})) || !writeFileBytes(none, "kein Icon") ||
        !writeFileBytes(third, pe.build()))
        return 1;

    // The display comes before the application, which connects to it at once.
    RealDisplay display;
    skipReason = display.startServer(QSize(1024, 768));
    if (skipReason.isEmpty())
        qputenv("DISPLAY", display.name());
    else
        skipReason.prepend(QStringLiteral("needs Xvfb: "));

    // The program's own command line; the test's options stay with QTest.
    // After "--" even Qt's option "-style" is a file, named relative to here.
    if (!QDir::setCurrent(dir.path()))
        return 1;
    QByteArray program(argv[0]);
    QList<QByteArray> words{"-platform",
                            skipReason.isEmpty() ? "xcb" : "offscreen",
                            QFile::encodeName(first),
                            QFile::encodeName(none),
                            "--",
                            "-style"};
    std::vector<char*> args{program.data()};
    for (QByteArray& word : words)
        args.push_back(word.data());
    int result = 0;
    {
        CommandLine commandLine(int(args.size()), args.data());
        QApplication app(commandLine.qtArgc, commandLine.qtArgv.data());
        startFiles = commandLine.files();
        StartFilesTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    return result;
}

#include "tst_startfiles.moc"
