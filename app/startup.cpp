#include "app/startup.h"

#include "app/mainwindow.h"
#include "app/windowset.h"
#include "controls/cellgrid.h"
#include "platform/desktop/endsignals.h"
#include "platform/desktop/errorbox.h"
#include "platform/desktop/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <optional>

namespace zendrilo {

namespace {

// Last line of defence: an exception that escaped a handler's guard still
// ends at the error box instead of crossing the event loop.
class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        guarded([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

QString applicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

void initialiseApplication(QApplication& app) {
    // The title is the application name, not the display name: Qt would
    // append a display name to every window caption.
    QApplication::setApplicationName(applicationTitle(QApplication::applicationFilePath()));
    // In a tray start no window is visible, and closing an error box would
    // end the run. Only closing the main window ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    registerWindowFonts();
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

CommandLine::CommandLine(int argc, char** argv) : qtArgc(argc) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--") == 0) {
            qtArgc = i;
            for (int file = i + 1; file < argc; ++file)
                afterOptions_.append(QByteArray(argv[file]));
            break;
        }
        if (qstrcmp(argv[i], "--help") == 0)
            request = Request::Usage;
        else if (qstrcmp(argv[i], "--version") == 0 && request == Request::Run)
            request = Request::Version;
    }
    qtArgv.assign(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
}

QList<QByteArray> CommandLine::files() const {
    QList<QByteArray> files;
    for (int i = 1; i < qtArgc; ++i)
        files.append(QByteArray(qtArgv[std::size_t(i)]));
    files += afterOptions_;
    const QByteArray here = QFile::encodeName(QDir::currentPath());
    for (QByteArray& file : files) {
        // Kept whole: a drag later reads the file again from here.
        if (!file.isEmpty() && !file.startsWith('/'))
            file = here + '/' + file;
    }
    files.removeAll(QByteArray());
    return files;
}

QString usageText(const QString& programName) {
    return QStringLiteral(
               "Usage: %1 [QT-OPTION]... [FILE]... [-- FILE...]\n"
               "       %1 --help | --version\n"
               "\n"
               "Opens the main window and takes the icons of each FILE into the grid, in\n"
               "order, as if it had been chosen in \"Extrahieren\". A FILE may be a program,\n"
               "library or driver (PE32, PE32+, NE, also an icon library), an icon, cursor\n"
               "or animated cursor file, or a BMP, GIF, JPEG or PNG picture. Every argument\n"
               "after \"--\" is a file name, also when it starts with a dash.\n"
               "\n"
               "  --help     print this text and exit\n"
               "  --version  print the version and exit\n"
               "\n"
               "Qt's common options, before \"--\", among them:\n"
               "  -platform NAME[:OPTIONS]   the window system plugin: xcb, wayland, ...\n"
               "  -display DISPLAY           the X display to open the windows on\n"
               "  -qwindowgeometry GEOMETRY  the main window's place, as +X+Y\n"
               "  -platformtheme NAME        the platform theme plugin\n"
               "  -plugin PLUGIN             load an input plugin, such as evdevmouse\n"
               "  -session ID                restore the session ID\n")
        .arg(programName);
}

QString versionText() {
    return QString::fromLatin1("Zendrilo " ZENDRILO_VERSION "\n");
}

std::unique_ptr<WindowSet> startProgram(QApplication& app, const QList<QByteArray>& files) {
    initialiseApplication(app);
    auto windows = std::make_unique<WindowSet>();
    // Before the tray start step, which hides the window once the loop runs.
    if (!files.isEmpty())
        guarded([&] { windows->Form1->extractFiles(files); });
    return windows;
}

namespace {
constexpr char noSharedMemory[] = "QT_XCB_NO_MITSHM";
} // namespace

SocketRepaints::SocketRepaints() : chosen_(!qEnvironmentVariableIsSet(noSharedMemory)) {
    if (chosen_)
        qputenv(noSharedMemory, "1");
}

SocketRepaints::~SocketRepaints() {
    if (chosen_)
        qunsetenv(noSharedMemory);
}

int runProgram(int argc, char** argv) {
    // Files named on the command line are extracted at start; Qt reads its
    // own options first.
    CommandLine commandLine(argc, argv);
    if (commandLine.request != CommandLine::Request::Run) {
        // Before the application object: no display is needed to answer.
        QString program = QFileInfo(QFile::decodeName(argc > 0 ? argv[0] : "")).fileName();
        if (program.isEmpty())
            program = QStringLiteral("Zendrilo");
        const QByteArray text =
            (commandLine.request == CommandLine::Request::Usage ? usageText(program)
                                                                : versionText())
                .toLocal8Bit();
        // A failed write (a full disk, a closed pipe) is not success.
        const bool written = std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout) ==
                                 std::size_t(text.size()) &&
                             std::fflush(stdout) == 0;
        return written ? 0 : 1;
    }
    std::optional<SocketRepaints> socketRepaints(std::in_place);
    Application app(commandLine.qtArgc, commandLine.qtArgv.data());
    socketRepaints.reset();
    // Ended by a signal (logout, Ctrl+C, a closed terminal) the run ends as
    // the session's end does: through "Beenden", which the main window makes
    // of a quit request, and the clean-up after the loop.
    const EndSignals endSignals([] { QCoreApplication::quit(); });
    std::unique_ptr<WindowSet> windows = startProgram(app, commandLine.files());
    const int result = QApplication::exec();
    windows->Form1->StringGrid1->leaveCellsToTheEnd();
    windows.reset();
    return result;
}

} // namespace zendrilo
