#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/imagebutton.h"
#include "platform/desktop/fonts.h"

#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;

// What the build installs beside the program, drawn by the install tool in
// a process of its own.
class InstallDataTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        QProcess tool;
        tool.start(QStringLiteral(ZENDRILO_BINARY_DIR "/app/zendrilo-install-data"),
                   {folder.path(), QStringLiteral("example.quorvant.Zendrilo")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
    }

    // The help shows the button the user sees: same caption font, same
    // pixels as the main window's own button.
    void helpPictureIsTheWindowsButton() {
        registerWindowFonts();
        if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            QSKIP("the window fonts (fonts-wine) are not installed");
        windowSet = std::make_unique<WindowSet>();
        const QImage drawn =
            windowSet->Form1->ImageButton2->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        windowSet.reset();
        const QImage picture =
            QImage(folder.filePath(QStringLiteral("hilfe/bilder/farbeinstellungen.png")))
                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), drawn.size());
        QCOMPARE(picture, drawn);
    }

private:
    QTemporaryDir folder;
};

QTEST_MAIN(InstallDataTest)
#include "tst_installdata.moc"
