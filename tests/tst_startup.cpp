/*
 * Checks how the program starts and what it builds: title, command line, help output, windows, the
 * switching between secondary windows, error texts and the choice of desktop folder. One WindowSet
 * is made before the first test and shared by the window tests, so a test that opens a window has
 * to close it again for later ones. Errors go to a test double that collects their texts instead
 * of showing a box. Tests that change environment variables or the working folder put them back,
 * since later tests run in the same process. The help and version answers are checked by running
 * the built program as a separate process.
 */
#include "app/mainwindow.h"
#include "app/startup.h"
#include "app/windowset.h"
#include "controls/secondarywindow.h"
#include "dialogs/aboutwindow.h"
#include "dialogs/optionswindow.h"
#include "dialogs/systeminfowindow.h"
#include "icons/filetypewindow.h"
#include "icons/gridlinewindow.h"
#include "platform/desktop/desktopfolder.h"
#include "platform/desktop/errorbox.h"
#include "platform/io/error.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace zendrilo;

class StartupTest : public QObject {
    Q_OBJECT

    // The windows as the program makes them, for the tests that need them.
    std::unique_ptr<WindowSet> windowSet;

private slots:
    // The double is installed before the windows are made, so an error reported during their
    // construction is recorded rather than shown in a box that would wait for a click.
    void initTestCase() {
        setErrorBoxDouble([this](const QString& text) { shownErrors.append(text); });
        windowSet = std::make_unique<WindowSet>();
    }
    // The windows go while shownErrors still exists. Left to the destructor they would outlive it,
    // because members are destroyed in reverse order of declaration and the double writes to that
    // list.
    void cleanupTestCase() { windowSet.reset(); }
    // QTest calls this before each data row as well as each plain test, so a test can compare the
    // whole list without errors from an earlier one.
    void init() { shownErrors.clear(); }

    // The rows build up one rule: take the name after the last slash, cut it at its first full
    // stop, keep the first letter and lower the rest. "/opt/ZENDRILO.EXE" gives "ZENDRILO", then
    // "Zendrilo".
    void applicationTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed program") << "/usr/bin/Zendrilo"
                                           << "Zendrilo";
        QTest::newRow("cut at first full stop") << "/opt/ZENDRILO.EXE"
                                                << "Zendrilo";
        // Cutting at the last full stop would leave "zEnDrIlO.v2" here. The small "z" shows that
        // the first letter is kept as written, not raised.
        QTest::newRow("first letter kept") << "C:/Prog/zEnDrIlO.v2.exe"
                                           << "zendrilo";
        // The first full stop is the first character, so nothing is left before it and the title
        // is empty.
        QTest::newRow("dot at start") << "/x/.hidden"
                                      << "";
        // "Ü" stays because it is the first letter; "BERSICHT" behind it is lowered.
        QTest::newRow("umlaut lowered") << "/x/ÜBERSICHT"
                                        << "Übersicht";
    }
    void applicationTitle() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(zendrilo::applicationTitle(path), title);
    }

    // Qt only asks whether the variable is set, so any value the user gave
    // is a choice and stays; the program's own choice is gone afterwards.
    void socketRepaints_data() {
        QTest::addColumn<bool>("userSet");
        QTest::addColumn<QByteArray>("userValue");
        QTest::newRow("no choice") << false << QByteArray();
        QTest::newRow("user turned it off") << true << QByteArray("1");
        QTest::newRow("user wrote 0") << true << QByteArray("0");
        QTest::newRow("user left it empty") << true << QByteArray("");
    }
    // Each row runs through three states: the environment as the user left it, the time while a
    // SocketRepaints lives, and the time after its destructor.
    void socketRepaints() {
        QFETCH(bool, userSet);
        QFETCH(QByteArray, userValue);
        const char* name = "QT_XCB_NO_MITSHM";
        const QByteArray saved = qgetenv(name);
        // Asked separately from the value, because qgetenv() gives an empty array both for an
        // unset variable and for one set to nothing, and the two are restored differently.
        const bool wasSet = qEnvironmentVariableIsSet(name);
        if (userSet)
            qputenv(name, userValue);
        else
            qunsetenv(name);
        {
            // The inner block ends this object's life before the checks that follow it; without
            // the block they would still see the variable as it is during the hold.
            const SocketRepaints held;
            QVERIFY(qEnvironmentVariableIsSet(name));
            QCOMPARE(qgetenv(name), userSet ? userValue : QByteArray("1"));
        }
        // QByteArray compares null and empty as equal, so the value check alone could not tell "no
        // choice" from "user left it empty". This line does.
        QCOMPARE(qEnvironmentVariableIsSet(name), userSet);
        QCOMPARE(qgetenv(name), userValue);
        if (wasSet)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }

    // Only "--help" and "--version" before "--" are requests; after it
    // they are file names, and every other start runs the program.
    void startRequest_data() {
        QTest::addColumn<QStringList>("arguments");
        // The request travels as an int, so the comparison works on plain numbers and a failure
        // prints them.
        QTest::addColumn<int>("request");
        QTest::addColumn<QStringList>("files");
        using R = CommandLine::Request;
        QTest::newRow("nothing") << QStringList{} << int(R::Run) << QStringList{};
        QTest::newRow("help") << QStringList{"--help"} << int(R::Usage) << QStringList{};
        QTest::newRow("version") << QStringList{"--version"} << int(R::Version) << QStringList{};
        // "--version" comes first here, so the result can't come from simply taking the first
        // request found.
        QTest::newRow("help wins over version")
            << QStringList{"--version", "--help"} << int(R::Usage) << QStringList{};
        QTest::newRow("help after a file")
            << QStringList{"a.exe", "--help"} << int(R::Usage) << QStringList{};
        QTest::newRow("help after --: a file") << QStringList{"--", "--help", "--version"}
                                               << int(R::Run) << QStringList{"--help", "--version"};
        QTest::newRow("short -h: a file") << QStringList{"-h"} << int(R::Run) << QStringList{"-h"};
        QTest::newRow("misspelt: a file")
            << QStringList{"--helpme"} << int(R::Run) << QStringList{"--helpme"};
    }
    void startRequest() {
        QFETCH(QStringList, arguments);
        QFETCH(int, request);
        QFETCH(QStringList, files);
        // The first word is the program's name, as in a real argv, and is not among the expected
        // files.
        QList<QByteArray> words{"Zendrilo"};
        for (const QString& argument : arguments)
            words.append(argument.toUtf8());
        // These pointers lead into the buffers of the words, so the list must stay alive and
        // unchanged as long as commandLine may read them. The loop takes each word by reference,
        // as a copy's buffer would be gone after its turn.
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        const CommandLine commandLine(int(argv.size()), argv.data());
        QCOMPARE(int(commandLine.request), request);
        // The file list is compared for a normal start alone; rows that ask for help or the
        // version end here, even "help after a file", which does name one.
        if (request != int(CommandLine::Request::Run))
            return;
        QList<QByteArray> expected;
        // files() is expected to return absolute names in the file system's encoding. With /tmp as
        // the working folder, "-h" becomes "/tmp/-h".
        for (const QString& file : files)
            expected.append(QFile::encodeName(QDir::currentPath() + QLatin1Char('/') + file));
        QCOMPARE(commandLine.files(), expected);
    }

    // The program itself answers on standard output and ends, on a system
    // without any display: were it to open a window, Qt would fail there.
    void helpAndVersionOutput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("toFullDisk");
        QTest::addColumn<int>("exitCode");
        // The name passed here has to match the title the started program derives from its own
        // file name, "Zendrilo", or the texts would differ.
        const QString usage = usageText(QStringLiteral("Zendrilo"));
        QTest::newRow("help") << QStringList{"--help"} << usage << false << 0;
        QTest::newRow("version") << QStringList{"--version"} << QStringLiteral("Zendrilo 2.0\n")
                                 << false << 0;
        QTest::newRow("with Qt's options and files")
            << QStringList{"-platform", "xcb", "a.exe", "--help"} << usage << false << 0;
        // The expected output is empty because it goes to the device and not to the pipe that
        // QProcess reads; the exit code 1 is what reports the failure.
        QTest::newRow("output can't be written")
            << QStringList{"--version"} << QString() << true << 1;
    }
    void helpAndVersionOutput() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, output);
        QFETCH(bool, toFullDisk);
        QFETCH(int, exitCode);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variables are removed from the child's environment alone; this process keeps its own
        // display for the windows of the other tests.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        // On Linux /dev/full refuses every write with "no space left on device", which stands in
        // for a full disk without filling one.
        if (toFullDisk)
            program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QStringLiteral(ZENDRILO_BINARY_DIR "/app/Zendrilo"), arguments);
        // waitForFinished() also gives false when the program could not be started, so the message
        // covers just one of the causes. The limit is one minute.
        QVERIFY2(program.waitForFinished(60000), "still running");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        // Holds for the failing row too: an output error may show in the exit code but not as text
        // on standard error.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), output);
        QCOMPARE(program.exitCode(), exitCode);
    }

    // What a user looks for in the usage: the files, "--" and Qt's options.
    void usageNamesFilesAndOptions() {
        const QString usage = usageText(QStringLiteral("zendrilo"));
        QVERIFY(usage.startsWith(QLatin1String("Usage: zendrilo ")));
        for (const char* part : {"[FILE]...", "[-- FILE...]", "\"--\"", "--help", "--version",
                                 "-platform", "-display"})
            QVERIFY2(usage.contains(QLatin1String(part)), part);
        // At most 79 characters, so that a line fits a terminal of 80 columns without filling its
        // last one.
        for (const QString& line : usage.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 79, qPrintable(line));
    }

    // Other tests depend on this order: the main window is skipped as the first entry, and
    // secondaryWindows picks its windows by position 1 to 5.
    void windowsCreatedInOrder() {
        const WindowSet& set = *windowSet;
        const QList<QWidget*> expected = {set.Form1, set.Info,  set.Form3,
                                          set.Form4, set.Form5, set.Form6};
        QCOMPARE(set.creationOrder, expected);
        // Needed beside the comparison above, which would also pass if a window were null in both
        // lists.
        for (QWidget* window : expected)
            QVERIFY(window != nullptr);
    }

    // Runs on the shared windows before any test here opens a secondary one, so it sees the state
    // right after creation.
    void onlyMainWindowVisibleAndCentred() {
        TForm1* main = windowSet->Form1;
        // The frame that the window manager adds is not known before the window is on the screen,
        // and the centring below is measured with the frame.
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QCOMPARE(main->windowTitle(), QStringLiteral("Quorvant - Zendrilo"));
        QCOMPARE(main->centralWidget()->size(), QSize(742, 499));
        QVERIFY(!SecondaryWindow::mainWindowBlocked(main));
        const QRect screen = main->screen()->geometry();
        // One pixel of tolerance, because QRect::center() rounds to whole pixels. On a screen 1024
        // wide the centre is 511; a window from 141 to 883 has its centre at 512 and still counts
        // as centred.
        QVERIFY(qAbs(main->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(main->frameGeometry().center().y() - screen.center().y()) <= 1);
        const Qt::WindowFlags flags = main->windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        for (QWidget* window : windowSet->creationOrder.mid(1))
            QVERIFY(!window->isVisible());
    }

    void secondaryWindows_data() {
        // Index into creationOrder; 0 is the main window and has its own test.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::newRow("About") << 1 << "Info" << QSize(336, 233);
        QTest::newRow("system information") << 2 << "Systeminfo" << QSize(336, 233);
        QTest::newRow("add file type") << 3 << "Datei-Typ hinzufügen" << QSize(336, 233);
        QTest::newRow("options") << 4 << "Optionen" << QSize(335, 397);
        QTest::newRow("grid-line width") << 5 << "Eingabe" << QSize(213, 137);
    }
    void secondaryWindows() {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QWidget* window = windowSet->creationOrder.at(position);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(window->size(), size);
        // Equal minimum and maximum sizes mean that the user can't resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(window->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(window->font().pixelSize(), 11);
    }

    // Steps: o = open, k = close by its button, x = close box, h = hand over
    // to the next window. After each step: main enabled? which window shows?
    void dialogProtocol_data() {
        // The three strings are read in step, one character each per step. For "ohk", "nny",
        // "120": opening shows window 1 and blocks main, handing over shows window 2 with main
        // still blocked, closing hides both and frees main.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("mainEnabled");
        QTest::addColumn<QString>("visible");
        QTest::newRow("open") << "o"
                              << "n"
                              << "1";
        QTest::newRow("open, close by button") << "ok"
                                               << "ny"
                                               << "10";
        QTest::newRow("open, close box") << "ox"
                                         << "ny"
                                         << "10";
        QTest::newRow("open, hand over, close") << "ohk"
                                                << "nny"
                                                << "120";
        QTest::newRow("open, hand over, close box") << "ohx"
                                                    << "nny"
                                                    << "120";
    }
    void dialogProtocol() {
        QFETCH(QString, steps);
        QFETCH(QString, mainEnabled);
        QFETCH(QString, visible);
        TForm1* main = windowSet->Form1;
        SecondaryWindow* first = windowSet->Info;
        SecondaryWindow* second = windowSet->Form3;
        // Null until an "o" step sets it, so every row has to begin with "o".
        SecondaryWindow* current = nullptr;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            switch (steps.at(i).toLatin1()) {
            case 'o':
                first->openWindow();
                current = first;
                break;
            case 'k':
                current->closeWindow();
                break;
            // QWidget::close() gives false when the window refuses the close event. The window
            // must then hide itself, as the visibility checks below expect "0" after this step.
            case 'x':
                QVERIFY(!current->close()); // hidden, never destroyed
                break;
            case 'h':
                current->handOver(second);
                current = second;
                break;
            }
            QCOMPARE(!SecondaryWindow::mainWindowBlocked(main),
                     mainEnabled.at(i) == QLatin1Char('y'));
            // "0" matches neither comparison, so both windows must be hidden; "1" and "2" also
            // demand that the other one is.
            const QChar shown = visible.at(i);
            QCOMPARE(first->isVisible(), shown == QLatin1Char('1'));
            QCOMPARE(second->isVisible(), shown == QLatin1Char('2'));
        }
        // Leave the protocol at rest for the next row.
        if (current->isVisible())
            current->closeWindow();
    }

    void positionKeptOnReopening() {
        SecondaryWindow* about = windowSet->Info;
        about->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // The shift makes the new place differ from the one the window first opened at, so a
        // window placed afresh on reopening would fail the comparison.
        const QPoint moved = about->pos() + QPoint(37, 23);
        about->move(moved);
        about->closeWindow();
        about->openWindow();
        QCOMPARE(about->pos(), moved);
        about->closeWindow();
    }

    // The rows fit a single comparison: a full stop is added when the last character's code is
    // above that of "." (46). "7" is 55 and gets one; the quote (39), "!" (33) and the blank (32)
    // don't.
    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("digit") << "Error 7"
                               << "Error 7.";
        QTest::newRow("quote") << "Failed to set data for 'Farbe'"
                               << "Failed to set data for 'Farbe'";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("blank") << "Ends "
                               << "Ends ";
        // The surprising case: "/" is 47, just above the full stop, so a path ending in a slash
        // gets one as well.
        QTest::newRow("slash") << "/x/y/"
                               << "/x/y/.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(zendrilo::errorBoxText(message), shown);
    }

    // The exception must end inside guarded(): the rest of the handler is skipped, and its message
    // reaches the box once.
    void guardedHandlerShowsBoxAndGoesOn() {
        bool after = false;
        guarded([&] {
            throw PlatformError(QStringLiteral("Cannot create file /x/y.ico"));
            after = true;
        });
        QVERIFY(!after);
        // The message ends in a letter, so the full stop of errorBoxText has been added on the way
        // to the box.
        QCOMPARE(shownErrors, QStringList{QStringLiteral("Cannot create file /x/y.ico.")});
        // The program goes on: the next handler runs normally.
        guarded([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(shownErrors.size(), 1);
    }

    // "@" stands for the temporary home folder; an empty expected folder is
    // the home folder itself. The working folder is never chosen.
    void desktopFolder_data() {
        // A null array differs from an empty one in the first two columns: a null configHome
        // unsets the variable, and a null userDirs means that no file is written.
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        const QByteArray config = "@/.config";
        const QByteArray named = "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
        // Both folders exist, so the row shows that the named one goes before "Desktop". The next
        // two rows take the folders away one by one: first "Desktop" is chosen, then the home
        // folder.
        QTest::newRow("named desktop")
            << config << named << QStringList{"Schreibtisch", "Desktop"} << "Schreibtisch";
        QTest::newRow("named desktop missing")
            << config << named << QStringList{"Desktop"} << "Desktop";
        QTest::newRow("named missing, no Desktop") << config << named << QStringList{} << "";
        QTest::newRow("no user-dirs")
            << config << QByteArray() << QStringList{"Desktop"} << "Desktop";
        QTest::newRow("no user-dirs, no Desktop") << config << QByteArray() << QStringList{} << "";
        QTest::newRow("absolute path")
            << config << QByteArray("XDG_DESKTOP_DIR=\"@/Arbeitsfläche\"\n")
            << QStringList{"Arbeitsfläche", "Desktop"} << "Arbeitsfläche";
        QTest::newRow("shell escapes")
            << config << QByteArray("XDG_DESKTOP_DIR=\"$HOME/a \\\"b\\\" \\\\ \\$c\\`\"\n")
            << QStringList{"a \"b\" \\ $c`", "Desktop"} << "a \"b\" \\ $c`";
        // Naming the home folder counts as a valid choice, so the existing "Desktop" is not used.
        // The result is expected without the slash at the end.
        QTest::newRow("desktop is the home folder")
            << config << QByteArray("XDG_DESKTOP_DIR=\"$HOME/\"\n") << QStringList{"Desktop"} << "";
        // All the folders exist, so the choice rests on the lines alone: A is commented out, B
        // belongs to another key, and C is replaced by the later D.
        QTest::newRow("last line wins, comments skipped")
            << config
            << QByteArray("# XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_MUSIC_DIR=\"$HOME/B\"\n"
                          "  XDG_DESKTOP_DIR=\"$HOME/C\"\nXDG_DESKTOP_DIR=\"$HOME/D\"\n")
            << QStringList{"A", "B", "C", "D", "Desktop"} << "D";
        // Not the file's format: a shell would read these differently or not
        // at all, so they name no folder.
        for (const char* line :
             {"XDG_DESKTOP_DIR=$HOME/Schreibtisch", "XDG_DESKTOP_DIR=\"Schreibtisch\"",
              "XDG_DESKTOP_DIR=\"$HOMES/Schreibtisch\"", "XDG_DESKTOP_DIR=\"$HOME/$USER\"",
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch"})
            QTest::newRow(line) << config << QByteArray(line)
                                << QStringList{"Schreibtisch", "somewhere/Schreibtisch", "Desktop"}
                                << "Desktop";
        QTest::newRow("config home unset: ~/.config")
            << QByteArray() << named << QStringList{"Schreibtisch", "Desktop"} << "Schreibtisch";
        // The XDG base directory rules tell programs to ignore a relative path here, so the file
        // in ~/.config is still the one read.
        QTest::newRow("config home relative: ~/.config")
            << QByteArray("somewhere") << named << QStringList{"Schreibtisch", "Desktop"}
            << "Schreibtisch";
        // The test writes its file to ~/.config, so this folder has none and the search falls back
        // to "Desktop" although "Schreibtisch" exists.
        QTest::newRow("config home elsewhere")
            << QByteArray("@/anders") << named << QStringList{"Schreibtisch", "Desktop"}
            << "Desktop";
    }
    void desktopFolder() {
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray at = home.path().toUtf8();
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QString oldCurrent = QDir::currentPath();
        // A failed check returns from the function at once, and the guard still runs then. Being
        // declared after home, it also runs first, so the working folder is left before the
        // temporary folder is deleted.
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            qputenv("XDG_CONFIG_HOME", oldConfig);
            QDir::setCurrent(oldCurrent);
        });
        qputenv("HOME", at);
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", QByteArray(configHome).replace('@', at));
        QVERIFY(QDir(home.path()).mkpath(".config"));
        QVERIFY(QDir(home.path()).mkpath("somewhere"));
        // The block closes the file at its end, which writes out the buffered text before
        // desktopFolder() reads it.
        if (!userDirs.isNull()) {
            QFile dirs(home.path() + "/.config/user-dirs.dirs");
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write(QByteArray(userDirs).replace('@', at));
        }
        for (const QString& folder : folders)
            QVERIFY2(QDir(home.path()).mkpath(folder), qPrintable(folder));
        // Started from a menu, the working folder is anything but a choice.
        QVERIFY(QDir::setCurrent(home.path() + "/somewhere"));
        QCOMPARE(zendrilo::desktopFolder(),
                 expected.isEmpty() ? home.path() : home.path() + u'/' + expected);
    }

    // The folder is worked out afresh for the comparison, so the environment must again be the one
    // in which the windows were made.
    void labelsHoldDesktopFolder() {
        QCOMPARE(windowSet->Form1->Labeldesktop->text(), zendrilo::desktopFolder());
        // isVisibleTo() tells whether the label would show if the main window did, so the check
        // doesn't depend on the main window being on screen.
        QVERIFY(!windowSet->Form1->Labeldesktop->isVisibleTo(windowSet->Form1));
    }

private:
    // Filled by the double set in initTestCase and emptied by init.
    QStringList shownErrors;
};

// Makes the QApplication before the test object, so it already exists when initTestCase creates
// the windows.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
