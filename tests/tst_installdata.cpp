#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/imagebutton.h"
#include "fixtures/realdisplay.h"
#include "platform/desktop/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QMap>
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

    // The desktop entry as the validator sees it: not a hint, and exactly
    // one main category, so that a menu lists the program once.
    void desktopEntryValidatesClean() {
        const QString entry =
            QStringLiteral(ZENDRILO_SOURCE_DIR "/packaging/example.quorvant.Zendrilo.desktop");
        const Run validator = run(QStringLiteral("desktop-file-validate"), {entry});
        if (!validator.started)
            ZENDRILO_NEED_STARTED(
                QStringLiteral("desktop-file-validate is not installed (desktop-file-utils)"));
        QCOMPARE(validator.output, QString());
        QCOMPARE(validator.exitCode, 0);
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList categories;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Categories="))
                categories =
                    QString::fromUtf8(line.mid(11)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The freedesktop menu's main categories.
        const QStringList main{"AudioVideo", "Audio",    "Video",   "Development", "Education",
                               "Game",       "Graphics", "Network", "Office",      "Science",
                               "Settings",   "System",   "Utility"};
        QStringList mainNamed;
        for (const QString& category : categories)
            if (main.contains(category))
                mainNamed.append(category);
        QCOMPARE(mainNamed, QStringList{"Graphics"});
    }

    // The window fonts are part of the program's look: the binary package
    // depends on them, as dpkg's own tool writes its control file.
    void packageDependsOnWindowFonts() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const Run gencontrol =
            run(QStringLiteral("dpkg-gencontrol"),
                {QStringLiteral("-c" ZENDRILO_SOURCE_DIR "/debian/control"),
                 QStringLiteral("-l" ZENDRILO_SOURCE_DIR "/debian/changelog"),
                 QStringLiteral("-T") + work.filePath(QStringLiteral("none")),
                 QStringLiteral("-Vmisc:Depends="), QStringLiteral("-Vshlibs:Depends=libc6"),
                 QStringLiteral("-pzendrilo"), QStringLiteral("-O")},
                work.path());
        if (!gencontrol.started)
            ZENDRILO_NEED_STARTED(QStringLiteral("dpkg-gencontrol is not installed (dpkg-dev)"));
        QCOMPARE(gencontrol.exitCode, 0);
        QMap<QString, QStringList> relations;
        for (const QString& line : gencontrol.output.split(QLatin1Char('\n'))) {
            const QString field = line.section(QLatin1Char(':'), 0, 0);
            if (field == QLatin1String("Depends") || field == QLatin1String("Recommends"))
                for (const QString& item :
                     line.section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
                    relations[field].append(item.trimmed().section(QLatin1Char(' '), 0, 0));
        }
        QVERIFY2(relations.value("Depends").contains("fonts-wine"), qPrintable(gencontrol.output));
        QVERIFY2(!relations.value("Recommends").contains("fonts-wine"),
                 qPrintable(gencontrol.output));
    }

private:
    struct Run {
        bool started = false;
        int exitCode = -1;
        QString output; // standard output and error together
    };
    static Run run(const QString& program, const QStringList& arguments,
                   const QString& folder = {}) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.start(program, arguments);
        Run result;
        result.started = process.waitForStarted(20000);
        if (!result.started)
            return result;
        process.waitForFinished(60000);
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = QString::fromUtf8(process.readAll());
        return result;
    }

    QTemporaryDir folder;
};

QTEST_MAIN(InstallDataTest)
#include "tst_installdata.moc"
